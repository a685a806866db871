/*
 * Turns the process arguments into a CommandLine, or into a CommandLineExit that says what to
 * print and with which status. The words are checked for valid UTF-8 and for switches given a
 * value before CLI11 parses them, and errors from either stage get the same layout from
 * usage_error. parse_command_line itself neither prints nor exits; read_command_line wraps it and
 * does both.
 */
#include "main/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "base/text/utf8.h"

namespace tuiostrel {

namespace {

constexpr std::string_view kUsageTail = "[OPTIONS] --url <URL>";

// The help layout: about text, usage line with the required option, then the options.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string name) const override {
        return fmt::format("\nUsage: {} {}\n", name, kUsageTail);
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        // An option that expects no values is a plain switch and shows no placeholder; --url shows
        // " <URL>".
        return option->get_expected_max() == 0 ? std::string() : " <" + option->get_type_name() + ">";
    }
};

std::string usage_line(std::string_view program) { return fmt::format("Usage: {} {}", program, kUsageTail); }

// "/usr/bin/foo" gives "foo". A missing argv[0], or one without a file part such as "bin/", falls
// back to kProgramName.
std::string program_name(int argc, const char* const* argv) {
    if (argc < 1 || argv[0] == nullptr) return std::string(kProgramName);
    std::string name = std::filesystem::path(argv[0]).filename().string();
    return name.empty() ? std::string(kProgramName) : name;
}

CommandLineExit usage_error(std::string_view program, std::string_view message) {
    return {2, "", fmt::format("error: {}\n\n{}\n\nFor more information, try '--help'.\n", message, usage_line(program))};
}

}  // namespace

std::unique_ptr<CLI::App> build_cli(CommandLine& into) {
    auto app = std::make_unique<CLI::App>(std::string(kAboutText), std::string(kProgramName));
    app->formatter(std::make_shared<HelpFormatter>());
    app->set_help_flag("-h,--help", "Print help");
    app->set_version_flag("-V,--version", fmt::format("{} {}", kProgramName, kProgramVersion), "Print version");
    // With the Throw policy a repeated option is an error, instead of one of its values silently
    // winning.
    app->add_option("-u,--url", into.url, "Url to source")
        ->type_name("URL")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app->add_flag("-d,--debug", into.debug, "Enable debug mode")
        ->disable_flag_override()
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app->add_flag("--insecure", into.insecure, "Accept any server certificate (not verified)")
        ->disable_flag_override()
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    return app;
}

std::expected<CommandLine, CommandLineExit> parse_command_line(int argc, const char* const* argv) {
    std::string program = program_name(argc, argv);
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (!vantrel::text::is_valid_utf8(argv[i]))
            return std::unexpected(usage_error(program, fmt::format("invalid UTF-8 was detected in argument {}", i)));
        words.emplace_back(argv[i]);
    }
    // CLI11 lets a switch take "=true"/"=false"; ours take no value at all.
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The word after -u or --url is that option's value, so a URL that happens to read
        // "--debug=x" is not refused here.
        bool is_url_value = i > 0 && (words[i - 1] == "-u" || words[i - 1] == "--url");
        if (is_url_value) continue;
        // The names end in "=" so that only the form with a value matches: "--debug=1" reports the
        // value '1' for --debug, the "=" being cut off again for the message.
        for (std::string_view flag : {"--debug=", "--insecure="})
            if (words[i].starts_with(flag))
                return std::unexpected(usage_error(
                    program, fmt::format("unexpected value '{}' for {}: it takes no value", words[i].substr(flag.size()),
                                         flag.substr(0, flag.size() - 1))));
    }
    // Declared before the definition, whose options write into it, and therefore destroyed after
    // it.
    CommandLine parsed;
    auto app = build_cli(parsed);
    app->name(program);
    // CLI11 takes the words last to first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    // Help and version requests are thrown as exceptions that derive from CLI::ParseError, so
    // their handlers must stand before the general one; otherwise --help would end as an error
    // with status 2.
    try {
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return std::unexpected(CommandLineExit{0, app->help(), ""});
    } catch (const CLI::CallForVersion& version) {
        return std::unexpected(CommandLineExit{0, std::string(version.what()) + "\n", ""});
    } catch (const CLI::ParseError& error) {
        return std::unexpected(usage_error(program, error.what()));
    } catch (const std::exception& error) {
        return std::unexpected(usage_error(program, error.what()));
    }
    return parsed;
}

CommandLine read_command_line(int argc, const char* const* argv) {
    auto parsed = parse_command_line(argc, argv);
    if (parsed) return std::move(*parsed);
    // Help and version fill only the first text and errors only the second, so one of these two
    // calls writes nothing.
    std::fputs(parsed.error().out.c_str(), stdout);
    std::fputs(parsed.error().err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(parsed.error().status);
}

}  // namespace tuiostrel
