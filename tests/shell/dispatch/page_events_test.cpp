// An event whose payload comes as JSON text, through the default that reads the text back: it
// is read as strictly as every other text, keeps its members' order, and is taken once.
#include "shell/dispatch/page_events.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::dispatch {
namespace {

// Page events that keep the payloads that reach emit_to, written out again.
class WrittenPageEvents final : public PageEvents {
public:
    ErrorOr<void> emit_to_all(std::string_view, json::OrderedValue payload) override {
        written.push_back(json::write(payload));
        return {};
    }
    ErrorOr<void> emit_to(std::string_view, std::string_view, json::OrderedValue payload) override {
        written.push_back(json::write(payload));
        return {};
    }
    std::vector<std::string> written;
};

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(PageEventsFromText, ThePayloadIsReadStrictlyInItsOrderAndTakenOnce) {
    struct Case {
        const char* name;
        std::string text;
        std::string cause;  // empty: emitted as written
    };
    const Case cases[] = {
        {"members in their order", R"({"z":1,"a":{"y":[true,null],"b":"x"}})", ""},
        {"nesting at the limit", nested(128), ""},
        {"a repeated key", R"({"kind":"stdout","data":[1],"kind":"exit"})", "duplicate field `kind` at line 1 column 41"},
        {"a repeated key deeper in", R"([{"a":1,"a":1}])", "duplicate field `a` at line 1 column 13"},
        {"nesting past the limit", nested(129), "recursion limit exceeded at line 1 column 129"},
        {"not JSON", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenPageEvents events;
        int taken = 0;
        auto emitted = events.emit_json_to("main", "application://process", c.text, [&] { ++taken; });
        EXPECT_EQ(taken, 1);
        if (c.cause.empty()) {
            ASSERT_TRUE(emitted) << emitted.error().chain();
            EXPECT_EQ(events.written, std::vector<std::string>{c.text});
            continue;
        }
        ASSERT_FALSE(emitted);
        EXPECT_EQ(emitted.error().message, "the event's payload is not JSON text");
        ASSERT_TRUE(emitted.error().cause);
        EXPECT_EQ(emitted.error().cause->message, c.cause);
        EXPECT_TRUE(events.written.empty());
    }
}

}  // namespace
}  // namespace vantrel::dispatch
