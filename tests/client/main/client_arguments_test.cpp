// The command line into Config: the argument table, the server value's JSON string form, the
// unwrapping of a quoted value and the scheme put in front.
#include "main/client_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::client {
namespace {

// args holds the arguments without the program's name, so an empty list is a bare launch.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    Config expected;
};

const ArgumentsCase argument_cases[] = {
    {"no_arguments", {}, {"http://", "", "", false}},
    {"https_address_unchanged", {"-s", "https://example.com/app"}, {"https://example.com/app", "", "", false}},
    {"long_forms", {"--server", "http://h:8080/", "--title", "T", "--release", "1.0.4", "--max"},
     {"http://h:8080/", "T", "1.0.4", true}},
    {"long_form_with_equals", {"--title=Client"}, {"http://", "Client", "", false}},
    {"bare_host_gets_a_scheme", {"-s", "example.com/app"}, {"http://example.com/app", "", "", false}},
    {"capital_scheme_gets_another", {"-s", "HTTPS://example.com"}, {"http://HTTPS://example.com", "", "", false}},
    {"quoted_and_encoded_address", {"-s", "\"https%3A%2F%2Fexample.com%2Fapp\""},
     {"https://example.com/app", "", "", false}},
    {"quoted_host_decoded", {"-s", "\"example.com%2Fa%20b\""}, {"http://example.com/a b", "", "", false}},
    {"quoted_invalid_utf8_stays_encoded", {"-s", "\"%FF\""}, {"http://%FF", "", "", false}},
    {"escapes_kept_in_the_address", {"-s", "a\"b\\c\td"}, {"http://a\\\"b\\\\c\\td", "", "", false}},
    // Only a value wrapped in quotation marks at both ends is unwrapped.
    {"leading_backslash_is_not_unwrapped", {"-s", "\\host\\x"}, {"http://\\\\host\\\\x", "", "", false}},
    {"leading_quote_alone_is_not_unwrapped", {"-s", "\"host.example"}, {"http://\\\"host.example", "", "", false}},
    {"title_and_release_as_given", {"-t", "a\"b\\c <b>", "-r", "1.0.4"}, {"http://", "a\"b\\c <b>", "1.0.4", false}},
    {"short_flag", {"-m"}, {"http://", "", "", true}},
    {"flag_takes_no_value", {"-m", "-t", "x"}, {"http://", "x", "", true}},
    {"token_after_the_flag_is_no_value", {"-m", "x"}, {"http://", "", "", false}},
    {"unknown_option_ignores_the_line", {"-s", "https://a.example", "--other", "x"}, {"http://", "", "", false}},
    {"missing_value_ignores_the_line", {"-t"}, {"http://", "", "", false}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgumentsCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

class ClientArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ClientArguments, FillConfig) {
    // A fresh Config for each case, since read_command_line fills the object it is given and
    // values would otherwise carry over.
    Config config;
    read_command_line(GetParam().args, config);
    EXPECT_EQ(config, GetParam().expected);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClientArguments, ::testing::ValuesIn(argument_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::client
