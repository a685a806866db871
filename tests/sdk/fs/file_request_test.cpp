// The "request" records of the file commands: object and array forms, and the reader's refusals.
#include "sdk/fs/file_request.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/reader.h"

namespace vantrel::sdk::fs {
namespace {

struct Case {
    std::string json;
    std::string outcome;  // "path|contents", "from|to", or the refusal
};

template <class Request>
std::string outcome_of(const std::string& json) {
    auto read = json::read<Request>(json);
    if (!read) return read.error().message;
    if constexpr (std::is_same_v<Request, FileRequest>) {
        return read->path + "|" + read->contents;
    } else {
        return read->from + "|" + read->to;
    }
}

TEST(FileRequest, ComesAsAnObjectOrAnArrayOfOneOrTwoTexts) {
    const std::vector<Case> cases = {
        {R"({"path":"a.txt"})", "a.txt|"},
        {R"({"contents":"x","path":"a.txt","mode":7})", "a.txt|x"},
        {R"(["a.txt"])", "a.txt|"},
        {R"(["a.txt","x"])", "a.txt|x"},
        {R"([])", "invalid length 0, expected struct FileRequest with 2 elements at line 1 column 2"},
        {R"(["a","b","c"])", "invalid length 3, expected fewer elements in array at line 1 column 13"},
        {R"({"path":"a","path":"b"})", "duplicate field `path` at line 1 column 22"},
        {R"({"path":"a","contents":"x","contents":"y"})", "duplicate field `contents` at line 1 column 41"},
        {R"({"contents":"x"})", "missing field `path` at line 1 column 16"},
        {R"({"path":"a","contents":null})", "invalid type: null, expected a string at line 1 column 27"},
        {R"({"path":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
        {R"("a.txt")", "invalid type: string \"a.txt\", expected struct FileRequest at line 1 column 7"},
        {R"(null)", "invalid type: null, expected struct FileRequest at line 1 column 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome_of<FileRequest>(c.json), c.outcome) << c.json;
}

TEST(RenameRequest, ComesAsAnObjectOrAnArrayOfExactlyTwoTexts) {
    const std::vector<Case> cases = {
        {R"({"to":"b","from":"a","x":null})", "a|b"},
        {R"(["a","b"])", "a|b"},
        {R"(["a"])", "invalid length 1, expected struct RenameRequest with 2 elements at line 1 column 5"},
        {R"([])", "invalid length 0, expected struct RenameRequest with 2 elements at line 1 column 2"},
        {R"(["a","b","c"])", "invalid length 3, expected fewer elements in array at line 1 column 13"},
        {R"({"from":"a"})", "missing field `to` at line 1 column 12"},
        {R"({"from":"a","to":"b","from":"c"})", "duplicate field `from` at line 1 column 31"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome_of<RenameRequest>(c.json), c.outcome) << c.json;
}

}  // namespace
}  // namespace vantrel::sdk::fs
