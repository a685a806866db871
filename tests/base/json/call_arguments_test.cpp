// Reading a command's arguments by key: the texts that name the command and the key, and
// argument structs read in the order of their keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/call_arguments.h"

namespace vantrel::json {
namespace {

struct Request {
    std::string body;
};

struct Show {
    std::string application_id;
    std::optional<std::string> title;
    Request request;
};

struct Store {
    std::string key;
    Value value;
    std::optional<Node> extra;
};

}  // namespace

// The specializations have to stand in the namespace of their templates, so the unnamed namespace
// is closed before them and opened again after. They also have to come before the tests that use
// them.
template <>
struct Record<Request> {
    static constexpr std::string_view name = "Request";
    static constexpr auto fields = std::make_tuple(required("body", &Request::body));
};

template <>
struct Arguments<Show> {
    // The order of this tuple is the order of reading, and so decides which of several faults is
    // reported. It also ties each JSON key to its member, such as applicationId to application_id.
    static constexpr auto fields = std::make_tuple(
        required("applicationId", &Show::application_id), optional("title", &Show::title), required("request", &Show::request));
};

template <>
struct Arguments<Store> {
    static constexpr auto fields =
        std::make_tuple(required("key", &Store::key), required("value", &Store::value), optional("extra", &Store::extra));
};

namespace {

struct Case {
    const char* arguments;
    // Holding either result in one string lets a single table mix successes and failures.
    std::string outcome;  // the value read, or the failure's text
};

std::string read_text(const CallBody& body) {
    // The command name "cmd" and the key "text" are fixed here, which is why both appear in the
    // expected messages.
    auto value = CallArguments("cmd", body).take<std::string>("text");
    return value ? *value : value.error().message;
}

TEST(CallArguments, RequiredKeysAreNamedWithTheCommand) {
    const std::vector<Case> cases = {
        {R"({"text":"a"})", "a"},
        {R"({"other":1,"text":"a"})", "a"},
        {R"({})", "command cmd missing required key text"},
        {R"({"Text":"a"})", "command cmd missing required key text"},
        {R"({"text":5})", "invalid args `text` for command `cmd`: invalid type: integer `5`, expected a string at line 1 column 9"},
        {R"({"text":null})", "invalid args `text` for command `cmd`: invalid type: null, expected a string at line 1 column 12"},
        {R"({"text":"a",
"text":"b"})",
         "invalid args `text` for command `cmd`: duplicate field `text` at line 2 column 10"},
        {R"([1,2])", "invalid args `text` for command `cmd`: the arguments are sequence, not a JSON object"},
        {R"("text")", "invalid args `text` for command `cmd`: the arguments are string \"text\", not a JSON object"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_text(CallBody(*parse(c.arguments))), c.outcome) << c.arguments;
    EXPECT_EQ(read_text(CallBody(RawBody{"text"})),
              "invalid args `text` for command `cmd`: the call carries a raw byte body, not a JSON object");
}

TEST(CallArguments, OptionalKeysTakeNullAsAbsent) {
    // Null gives the same outcome as a missing key, but a repeated key is still refused, and a
    // number that does not fit the type is an error rather than absent: -1 is outside the range of
    // a 16-bit unsigned port.
    const std::vector<Case> cases = {
        {R"({})", "<none>"},
        {R"({"port":null})", "<none>"},
        {R"({"port":8080})", "8080"},
        {R"({"port":-1})", "invalid args `port` for command `cmd`: invalid value: integer `-1`, expected u16 at line 1 column 10"},
        {R"({"port":1,"port":2})", "invalid args `port` for command `cmd`: duplicate field `port` at line 1 column 18"},
    };
    for (const Case& c : cases) {
        const Node arguments = *parse(c.arguments);
        auto port = CallArguments("cmd", arguments).take_optional<std::uint16_t>("port");
        // Two layers have to be opened: port is false on failure, *port is empty when the key is
        // absent or null, and **port is the number.
        const std::string outcome = !port ? port.error().message : *port ? std::to_string(**port) : "<none>";
        EXPECT_EQ(outcome, c.outcome) << c.arguments;
    }
}

TEST(ReadArguments, ReadsTheKeysInOrderAndStopsAtTheFirstFailure) {
    // The third row also has a body of the wrong type, yet the missing applicationId is reported
    // because it comes first in the field list. In the fourth, title fails before the empty
    // request is looked at. The second row shows that the order in the text does not matter. A
    // missing field is placed at the closing brace of its object, column 35 in the fifth row.
    const std::vector<Case> cases = {
        {R"({"applicationId":"app","request":{"body":"b"}})", "app|<none>|b"},
        {R"({"request":{"body":"b"},"title":"t","applicationId":"app"})", "app|t|b"},
        {R"({"request":{"body":5}})", "command show missing required key applicationId"},
        {R"({"applicationId":"app","title":7,"request":{}})",
         "invalid args `title` for command `show`: invalid type: integer `7`, expected a string at line 1 column 32"},
        {R"({"applicationId":"app","request":{}})",
         "invalid args `request` for command `show`: missing field `body` at line 1 column 35"},
        {R"({"applicationId":"app","request":{"body":"a","body":"b"}})",
         "invalid args `request` for command `show`: duplicate field `body` at line 1 column 55"},
    };
    for (const Case& c : cases) {
        auto show = read_arguments<Show>("show", CallBody(*parse(c.arguments)));
        const std::string outcome =
            show ? show->application_id + "|" + show->title.value_or("<none>") + "|" + show->request.body
                 : show.error().message;
        EXPECT_EQ(outcome, c.outcome) << c.arguments;
    }
}

TEST(ReadArguments, ValuesTakenOutOfTheCallArriveWhole) {
    const std::string long_text(64, 'v');  // on the heap, not inside the string object
    struct StoreCase {
        std::string arguments;
        std::string outcome;
    };
    // In the first row "list" occurs twice inside the value and the later one wins. The last row
    // repeats "value" itself, a key of the call, and that is refused instead.
    const std::vector<StoreCase> cases = {
        {R"({"key":"k","value":{"list":[{"a":")" + long_text + R"(","b":[1,-2,2.5,null]}],"list":")" + long_text +
             R"("}})",
         "k|{\"list\":\"" + long_text + "\"}|<none>"},
        {R"({"value":")" + long_text + R"(","key":"k","extra":{"x":[true]}})",
         "k|\"" + long_text + "\"|{\"x\":[true]}"},
        {R"({"key":"k","value":null,"extra":null})", "k|null|<none>"},
        {R"({"key":"k","value":1,"value":2})",
         "invalid args `value` for command `store`: duplicate field `value` at line 1 column 30"},
    };
    for (const StoreCase& c : cases) {
        // The parsed tree is a temporary destroyed at the end of this statement, so whatever the
        // next lines read has to live in store itself.
        auto store = read_arguments<Store>("store", CallBody(*parse(c.arguments)));
        const std::string outcome =
            store ? store->key + "|" + write(store->value) + "|" + (store->extra ? write(store->extra->to_value()) : "<none>")
                  : store.error().message;
        EXPECT_EQ(outcome, c.outcome) << c.arguments;
    }
}

// The first test shows a raw body and an array being refused once a key is asked for. With no keys
// to read, neither is an error.
TEST(ReadArguments, NoArgumentsAcceptWhateverTheCallCarries) {
    EXPECT_TRUE(read_arguments<NoArguments>("cmd", CallBody(RawBody{"bytes"})));
    EXPECT_TRUE(read_arguments<NoArguments>("cmd", CallBody(*parse("[1]"))));
}

}  // namespace
}  // namespace vantrel::json
