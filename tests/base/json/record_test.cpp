// Typed decoding of records: object and array forms, field kinds, and the texts
// of every decoding error.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/reader.h"

namespace vantrel::json {
namespace {

// Decodes JSON texts into plain structs and checks both the resulting values and the exact error
// texts. Specialisations of Record, Variants and Decoder tell read<T> what a member is called,
// whether it may be absent and how its value is converted. Job nests the other types, so one text
// can exercise records inside lists, an enum, a map and a custom decoder. Most failing texts go
// through error_of, which reduces a result to its message, so a wrong word and a wrong column both
// fail the comparison.
struct Info {
    std::optional<std::string> cookie, cmd;
    std::optional<bool> wait;
};

struct IfsPost {
    std::string kind;
    std::string path = "";
    std::string node = "";
};

enum class Mode { attach, detach, watch };

// A value read by a decoder of its own, standing for types like UUIDs.
struct Tag {
    std::string text;
};

struct Job {
    std::string name;
    std::int64_t offset = 0;
    // The zeros for size and ratio are not what an absent member yields: Record<Job> names 7 and
    // 1.5 as defaults, and those win when the text is read.
    std::uint64_t size = 0;
    double ratio = 0;
    std::optional<Mode> mode;
    std::vector<IfsPost> posts;
    // Holds JSON of no fixed shape. Null is a value here and is stored, while a string member such
    // as name refuses it.
    Value extra;
    Info info;
    std::optional<Tag> tag;
    std::uint16_t port = 0;
    std::map<std::string, std::int32_t> limits;
};

}  // namespace

// The unnamed namespace is closed before this point because a specialisation must stand in a
// namespace that encloses its template. It must also come before the first read of the type, or
// the general template would be used.
template <>
struct Record<Info> {
    static constexpr std::string_view name = "Info";
    // Lets a sequence stand for the object, its elements matched to fields by position. Reordering
    // the tuple below therefore changes what an array text means.
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(
        optional("cookie", &Info::cookie), optional("cmd", &Info::cmd), optional("wait", &Info::wait));
};

template <>
struct Record<IfsPost> {
    static constexpr std::string_view name = "IfsPost";
    // Only kind must be present. The array form is read for this record too, though array_form is
    // not set here, and the two defaulted fields may then be left off the end.
    static constexpr auto fields = std::make_tuple(
        required("kind", &IfsPost::kind), defaulted("path", &IfsPost::path, ""), defaulted("node", &IfsPost::node, ""));
};

template <>
struct Variants<Mode> {
    // The order of the pairs shows in errors: an unknown name is answered with the names listed
    // from first to last.
    static constexpr std::array<std::pair<std::string_view, Mode>, 3> values{
        {{"attach", Mode::attach}, {"detach", Mode::detach}, {"watch", Mode::watch}}};
};

template <>
struct Decoder<Tag> {
    static constexpr std::string_view expected = "a tag string";
    // The kind is checked first, so as_string is reached only for a string node. A string of the
    // wrong length is an error of the decoder's own wording: "abc" gives "expected 4 characters,
    // found 3", placed at the node like the built-in errors.
    static ErrorOr<Tag> decode(const Node& node) {
        if (node.kind() != Node::Kind::string) return std::unexpected(invalid_type(node, expected));
        if (node.as_string().size() != 4)
            return std::unexpected(error_at(node, "tag parsing failed: expected 4 characters, found " +
                                                      std::to_string(node.as_string().size())));
        return Tag{node.as_string()};
    }
};

template <>
struct Record<Job> {
    static constexpr std::string_view name = "Job";
    // With the array form off, a sequence is a type error for the whole record, even if its
    // elements would fit the first fields, as in ["a", 1].
    static constexpr bool array_form = false;
    // A defaulted field with no third argument ends up empty when absent, as posts does. An
    // optional one ends up as nullopt, both when absent and when null.
    static constexpr auto fields = std::make_tuple(
        required("name", &Job::name), required("offset", &Job::offset), defaulted("size", &Job::size, 7),
        defaulted("ratio", &Job::ratio, 1.5), optional("mode", &Job::mode), defaulted("posts", &Job::posts),
        defaulted("extra", &Job::extra), defaulted("info", &Job::info), optional("tag", &Job::tag),
        defaulted("port", &Job::port), defaulted("limits", &Job::limits));
};

namespace {

// Returns a fixed text when the read succeeds, so a case that should fail but doesn't shows up as
// a plain mismatch and error() is not called on a good result.
template <class T>
std::string error_of(std::string_view text) {
    const auto result = read<T>(text);
    return result ? "(no error)" : result.error().message;
}

TEST(InfoRecord, ReadsObjectsWithAbsentNullAndUnknownMembers) {
    // The unknown member x appears twice and is passed over both times; the duplicate check
    // applies to names the record knows.
    const auto info = read<Info>(R"({"cmd": "ls", "wait": true, "cookie": null, "x": 1, "x": [2]})");
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->cookie, std::nullopt);
    EXPECT_EQ(info->cmd, "ls");
    EXPECT_EQ(info->wait, true);

    const auto empty = read<Info>("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->cookie || empty->cmd || empty->wait);
}

TEST(InfoRecord, ReadsTheArrayFormInDeclarationOrder) {
    const auto info = read<Info>(R"(["c", null, false])");
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->cookie, "c");
    EXPECT_EQ(info->cmd, std::nullopt);
    EXPECT_EQ(info->wait, false);
    // Optional fields still need their element.
    EXPECT_EQ(error_of<Info>(R"(["c", null])"), "invalid length 2, expected struct Info with 3 elements at line 1 column 11");
}

TEST(IfsPostRecord, DefaultsApplyWhenAbsentButNotForNull) {
    // Path is absent here and takes its default. A null further down is a value of the wrong type
    // and doesn't count as absent, which is where defaulted differs from optional.
    const auto post = read<IfsPost>(R"({"kind": "file", "node": "n1"})");
    ASSERT_TRUE(post) << post.error().message;
    EXPECT_EQ(post->kind, "file");
    EXPECT_EQ(post->path, "");
    EXPECT_EQ(post->node, "n1");
    EXPECT_EQ(error_of<IfsPost>(R"({"kind": "file", "path": null})"),
              "invalid type: null, expected a string at line 1 column 29");
}

TEST(IfsPostRecord, ArrayFormTakesDefaultsForMissingTrailingElements) {
    const auto post = read<IfsPost>(R"(["dir", "/tmp"])");
    ASSERT_TRUE(post) << post.error().message;
    EXPECT_EQ(post->kind, "dir");
    EXPECT_EQ(post->path, "/tmp");
    EXPECT_EQ(post->node, "");
    // An empty array fails because kind has no default, and the message counts all three fields,
    // not just the required one. Too many elements is a separate error with its own wording.
    EXPECT_EQ(error_of<IfsPost>("[]"), "invalid length 0, expected struct IfsPost with 3 elements at line 1 column 2");
    EXPECT_EQ(error_of<IfsPost>(R"(["a","b","c","d"])"),
              "invalid length 4, expected fewer elements in array at line 1 column 17");
}

struct DecodeCase {
    std::string_view text;
    std::string_view error;
};

class JobErrors : public ::testing::TestWithParam<DecodeCase> {};

// Every case is read as a Job, so errors inside posts, info or limits also show that the inner
// position survives the outer record.
TEST_P(JobErrors, AreNamedAndPlaced) { EXPECT_EQ(error_of<Job>(GetParam().text), GetParam().error); }

// A column is that of the last byte of the offending value, counted from 1. In the first case the
// closing brace is byte 13, and only there is it known that name is missing. A repeated field is
// placed at the end of its second value: "b" fills columns 36 to 38. Number cases sit just outside
// the range, such as 65536 for a u16, and are an invalid value, not an invalid type.
INSTANTIATE_TEST_SUITE_P(
    Texts, JobErrors,
    ::testing::Values(
        DecodeCase{R"({"offset": 1})", "missing field `name` at line 1 column 13"},
        DecodeCase{"{\n \"name\": \"a\"\n}", "missing field `offset` at line 3 column 1"},
        DecodeCase{R"({"name": "a", "offset": 1, "name": "b"})", "duplicate field `name` at line 1 column 38"},
        // Errors come in text order: a bad value before a repeat, a repeat before a missing field.
        DecodeCase{R"({"name": 1, "name": "b"})", "invalid type: integer `1`, expected a string at line 1 column 10"},
        DecodeCase{R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 25"},
        DecodeCase{R"({"Name": "a", "offset": 1})", "missing field `name` at line 1 column 26"},
        DecodeCase{R"({"name": null, "offset": 1})", "invalid type: null, expected a string at line 1 column 13"},
        DecodeCase{R"({"name": true, "offset": 1})", "invalid type: boolean `true`, expected a string at line 1 column 13"},
        DecodeCase{R"({"name": [], "offset": 1})", "invalid type: sequence, expected a string at line 1 column 11"},
        DecodeCase{R"({"name": "a", "offset": 1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 27"},
        DecodeCase{R"({"name": "a", "offset": 9223372036854775808})",
                   "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 43"},
        DecodeCase{R"({"name": "a", "offset": 1, "size": -1})", "invalid value: integer `-1`, expected u64 at line 1 column 37"},
        DecodeCase{R"({"name": "a", "offset": 1, "size": "5"})", "invalid type: string \"5\", expected u64 at line 1 column 38"},
        DecodeCase{R"({"name": "a", "offset": 1, "port": 65536})", "invalid value: integer `65536`, expected u16 at line 1 column 40"},
        DecodeCase{R"({"name": "a", "offset": 1, "ratio": {}})", "invalid type: map, expected f64 at line 1 column 38"},
        DecodeCase{R"({"name": "a", "offset": 1, "mode": "Attach"})",
                   "unknown variant `Attach`, expected one of `attach`, `detach`, `watch` at line 1 column 43"},
        DecodeCase{R"({"name": "a", "offset": 1, "mode": 2})", "invalid type: integer `2`, expected string or map at line 1 column 36"},
        DecodeCase{R"({"name": "a", "offset": 1, "posts": {}})", "invalid type: map, expected a sequence at line 1 column 38"},
        DecodeCase{R"({"name": "a", "offset": 1, "posts": [{"kind": "f"}, {}]})",
                   "missing field `kind` at line 1 column 54"},
        // Each element of `posts` is a record: a bare string is not one.
        DecodeCase{R"({"name": "a", "offset": 1, "posts": ["f", 3]})",
                   "invalid type: string \"f\", expected struct IfsPost at line 1 column 40"},
        DecodeCase{R"({"name": "a", "offset": 1, "info": "x"})", "invalid type: string \"x\", expected struct Info at line 1 column 38"},
        DecodeCase{R"({"name": "a", "offset": 1, "info": {"wait": "yes"}})",
                   "invalid type: string \"yes\", expected a boolean at line 1 column 49"},
        DecodeCase{R"({"name": "a", "offset": 1, "tag": "abc"})",
                   "tag parsing failed: expected 4 characters, found 3 at line 1 column 39"},
        DecodeCase{R"({"name": "a", "offset": 1, "limits": {"a": "1"}})",
                   "invalid type: string \"1\", expected i32 at line 1 column 46"},
        DecodeCase{R"(["a", 1])", "invalid type: sequence, expected struct Job at line 1 column 8"},
        DecodeCase{"3", "invalid type: integer `3`, expected struct Job at line 1 column 1"},
        DecodeCase{R"({"name": "a", "offset": 1} x)", "trailing characters at line 1 column 28"}));

TEST(JobRecord, ReadsEveryFieldType) {
    // Members come in another order than the fields, size is left out, and both record forms are
    // mixed within posts. The integer 2 is accepted for the double ratio.
    const auto job = read<Job>(R"({
        "offset": -4, "name": "j", "ratio": 2, "mode": "watch", "posts": [["f"], {"kind": "d", "path": "/p"}],
        "extra": {"z": [1, {"y": null}], "a": "b"}, "info": [null, "run", null], "tag": "abcd",
        "port": 8080, "limits": {"cpu": -2, "cpu": 3}})");
    ASSERT_TRUE(job) << job.error().message;
    EXPECT_EQ(job->name, "j");
    EXPECT_EQ(job->offset, -4);
    EXPECT_EQ(job->size, 7u);
    EXPECT_EQ(job->ratio, 2.0);
    EXPECT_EQ(job->mode, Mode::watch);
    ASSERT_EQ(job->posts.size(), 2u);
    EXPECT_EQ(job->posts[0].kind, "f");
    EXPECT_EQ(job->posts[1].path, "/p");
    // The generic object is written with its keys sorted, so a precedes z although the text had
    // them the other way round.
    EXPECT_EQ(write(job->extra), R"({"a":"b","z":[1,{"y":null}]})");
    EXPECT_EQ(job->info.cmd, "run");
    ASSERT_TRUE(job->tag);
    EXPECT_EQ(job->tag->text, "abcd");
    EXPECT_EQ(job->port, 8080);
    // Keys of a map are data, not fields: a repeated one is no error, and the later value, 3,
    // replaces -2.
    EXPECT_EQ(job->limits, (std::map<std::string, std::int32_t>{{"cpu", 3}}));
}

TEST(JobRecord, AbsentFieldsTakeDefaultsAndNullIsKeptInAGenericValue) {
    // Two nulls with different results: extra stores the null itself, mode becomes nullopt.
    const auto job = read<Job>(R"({"name": "j", "offset": 0, "extra": null, "mode": null})");
    ASSERT_TRUE(job) << job.error().message;
    EXPECT_EQ(job->size, 7u);
    EXPECT_EQ(job->ratio, 1.5);
    EXPECT_EQ(job->mode, std::nullopt);
    EXPECT_TRUE(job->extra.is_null());
    EXPECT_TRUE(job->posts.empty());
}

TEST(Variants, NameValuesBothWays) {
    EXPECT_EQ(variant_name(Mode::detach), "detach");
    // A variant may also be written as an object with one key, the name, whose value must be null.
    // Any other value there is reported as not being a unit.
    EXPECT_EQ(read<Mode>(R"({"detach": null})"), Mode::detach);
    EXPECT_EQ(read<Mode>(R"({"detach": 1})").error().message, "invalid type: integer `1`, expected unit at line 1 column 12");
    // Neither key is a known variant, yet the error is about the number of keys, so the count is
    // checked before the names.
    EXPECT_EQ(read<Mode>(R"({"a": null, "b": null})").error().message,
              "invalid value: map, expected map with a single key at line 1 column 22");
    // The wording depends on how many names there are: one stands alone, two are joined by "or",
    // and three, as for Mode, follow "one of".
    EXPECT_EQ(messages::unknown_variant("x", std::array<std::string_view, 1>{"a"}), "unknown variant `x`, expected `a`");
    EXPECT_EQ(messages::unknown_variant("x", std::array<std::string_view, 2>{"a", "b"}),
              "unknown variant `x`, expected `a` or `b`");
}

}  // namespace
}  // namespace vantrel::json
