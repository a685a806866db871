// The "/ws" request frame: the id, the kind as a name or a single-key map, the payload each
// kind takes, and the text and position of every refusal.
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "subsystems/tov/server/models/ws_envelope.h"

namespace vantrel::tov {
namespace {

using K = WsRequestKind;

// Runs a table of request frames through the reader and checks either the kind it found or the
// refusal it gave, then looks at payload values and exact error positions in separate tests. A
// case with a kind expects success, and one without expects an error whose text is compared by
// prefix or by substring. A frame read with success carries the id and a request, made of the kind
// and a variant that holds the payload type belonging to that kind. The variant may only be opened
// once the read has succeeded.
struct EnvelopeCase {
    std::string_view text;
    std::optional<WsRequestKind> kind;  // set: the frame is read, with id "7" or "1"
    std::string_view error = {};        // otherwise: what the error text starts with
    bool error_anywhere = false;        // the error text only contains `error`
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a parameter.
// Without it, a failing case would be listed as raw bytes instead of its frame.
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.text; }

// The remaining members keep their defaults: no error text and a prefix comparison.
EnvelopeCase ok(std::string_view text, WsRequestKind kind) { return {text, kind}; }
EnvelopeCase fails(std::string_view text, std::string_view error) { return {text, std::nullopt, error}; }
// For refusals whose opening words are not what the case is about: it looks only for the
// expectation, such as "expected a boolean", wherever it stands in the message.
EnvelopeCase fails_with(std::string_view text, std::string_view error) {
    return {text, std::nullopt, error, true};
}

class WsEnvelopeTexts : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(WsEnvelopeTexts, AreReadOrRefusedWithAPlacedReason) {
    const auto& c = GetParam();
    const auto envelope = deserialize_ws_envelope(c.text);
    // The early return below matters: the rest of the body calls `error()`, which is valid only
    // for a refused frame.
    if (c.kind) {
        ASSERT_TRUE(envelope) << c.text << ": " << envelope.error().message;
        EXPECT_EQ(envelope->request.kind, *c.kind) << c.text;
        // The table uses just these two ids, so this catches a lost id but not a swapped one;
        // exact ids are compared in the separate tests.
        EXPECT_TRUE(envelope->id == "7" || envelope->id == "1") << c.text;
        return;
    }
    ASSERT_FALSE(envelope) << c.text;
    const std::string& message = envelope.error().message;
    if (c.error_anywhere)
        EXPECT_THAT(message, ::testing::HasSubstr(std::string(c.error))) << c.text;
    else
        EXPECT_THAT(message, ::testing::StartsWith(std::string(c.error))) << c.text;
    // A refusal must end with its position, whatever its reason. Lines count from 1, but the
    // pattern lets a column be 0.
    EXPECT_TRUE(std::regex_search(message, std::regex(" at line [1-9][0-9]* column [0-9]+$"))) << message;
}

// The members may come in any order, and unknown ones such as `extra` are ignored. A ping takes a
// null payload or none, but not `{}`; the other kinds need the member, and `{}` is enough for
// `cmd`, whose fields are optional. Payloads have array forms too, and how short one may be
// depends on the type: `["/p"]` is a whole download, while `["a"]` is refused for a file query,
// which wants 6 elements. A null is not the same as absence: an ifs `path` may be left out but not
// be null, and a save's `content` may be null but not be left out.
INSTANTIATE_TEST_SUITE_P(
    Frames, WsEnvelopeTexts,
    ::testing::Values(
        ok(R"({"id":"7","type":"ping"})", K::ping),
        ok(R"({"type":"ping","payload":null,"id":"7"})", K::ping),
        ok(R"({"id":"7","type":{"ping":null}})", K::ping),
        fails_with(R"({"id":"7","type":"ping","payload":{}})", "expected unit variant WsRequest::Ping"),
        fails(R"({"id":7,"type":"ping"})", "invalid type: integer `7`, expected a string"),
        fails(R"({"id":null,"type":"ping"})", "invalid type: null, expected a string"),
        fails(R"({"type":"ping"})", "missing field `id`"),
        fails(R"({"id":"1"})", "missing field `type`"),
        fails(R"({"id":"1","payload":{}})", "missing field `type`"),
        fails(R"({"id":"1","type":"ready"})", "missing field `payload`"),
        ok(R"({"id":"1","type":"ready","payload":{}})", K::ready),
        ok(R"({"id":"1","type":"cmd","payload":{}})", K::cmd),
        fails_with(R"({"id":"1","type":"cmd","payload":null})", "expected struct Info"),
        ok(R"({"id":"1","payload":{"cmd":"ls"},"type":"cmd","extra":5})", K::cmd),
        fails(R"({"id":"1","type":"Cmd","payload":{}})",
              "unknown variant `Cmd`, expected one of `cmd`, `file`, `ifs`, `ifsload`, `ifsbin`, `ifsdownload`, "
              "`ifssave`, `ifsrawsave`, `ifsremove`, `ifsopen`, `ready`, `server`, `ping`"),
        ok(R"({"id":"1","type":{"cmd":null},"payload":{}})", K::cmd),
        fails(R"({"id":"1","type":{},"payload":{}})", "invalid value: map, expected map with a single key"),
        fails(R"({"id":"1","type":{"cmd":null,"ping":null},"payload":{}})",
              "invalid value: map, expected map with a single key"),
        fails(R"({"id":"1","type":5,"payload":{}})", "invalid type: integer `5`, expected string or map"),
        fails(R"({"id":"1","type":"ifs","payload":{"path":"/tmp"}})", "missing field `kind`"),
        ok(R"({"id":"1","type":"ifs","payload":{"kind":"folder"}})", K::ifs),
        fails_with(R"({"id":"1","type":"ifs","payload":{"kind":"folder","path":null}})", "expected a string"),
        ok(R"({"id":"1","type":"ifsload","payload":["file","/a"]})", K::ifsload),
        ok(R"({"id":"1","type":"ifsbin","payload":{"kind":"file"}})", K::ifsbin),
        ok(R"({"id":"1","type":"ifsopen","payload":{"kind":"file"}})", K::ifsopen),
        ok(R"({"id":"1","type":"ifsdownload","payload":["/p"]})", K::ifsdownload),
        ok(R"({"id":"1","type":"ifsremove","payload":{"path":"/p"}})", K::ifsremove),
        ok(R"({"id":"1","type":"ifsrawsave","payload":{"path":"p","content":"x"}})", K::ifsrawsave),
        ok(R"({"id":"1","type":"file","payload":{"file":"a"}})", K::file),
        fails(R"({"id":"1","type":"file","payload":["a"]})",
              "invalid length 1, expected struct FileQuery with 6 elements"),
        fails_with(R"({"id":"1","type":"cmd","payload":{"cmd":"ls","wait":"true"}})", "expected a boolean"),
        ok(R"({"id":"1","type":"cmd","payload":{"wait":null}})", K::cmd),
        fails(R"({"id":"1","type":"server","payload":{"title":"t"}})", "missing field `url`"),
        ok(R"({"id":"1","type":"server","payload":{"url":"u","title":"t"}})", K::server),
        ok(R"({"id":"1","type":"ifssave","payload":{"path":"p","content":null}})", K::ifssave),
        fails(R"({"id":"1","type":"ifssave","payload":{"path":"p"}})", "missing field `content`"),
        fails(R"({"id":"1","id":"2","type":"ping"})", "duplicate field `id`"),
        fails(R"({"id":"1","type":"ping","type":"ping"})", "duplicate field `type`"),
        fails(R"({"id":"1","type":"cmd","payload":{},"type":"cmd"})", "duplicate field `type`"),
        fails(R"({"id":"1","type":"cmd","payload":{},"payload":{}})", "duplicate field `payload`"),
        fails(R"({"id":"1","payload":{},"payload":{},"type":"cmd"})", "duplicate field `payload`"),
        fails("[1,2]", "invalid type: sequence, expected struct WsEnvelope"),
        fails(R"("ping")", "invalid type: string \"ping\", expected struct WsEnvelope"),
        fails(R"({"id":"1","type":"ping"}x)", "trailing characters"),
        fails(R"({"id":"1","type":"ping")", "EOF while parsing an object")));

TEST(WsEnvelope, CarriesTheIdAndThePayloadValues) {
    // The payload stands before the type here, so it arrives before the reader can know which
    // struct it is for, and must still end up as an `Info`.
    const auto cmd = deserialize_ws_envelope(R"({"id":"1","payload":{"cmd":"ls"},"type":"cmd","extra":5})");
    ASSERT_TRUE(cmd) << cmd.error().message;
    EXPECT_EQ(cmd->id, "1");
    // `std::get` throws if the variant holds another type, so this line also checks that the kind
    // and the payload type agree.
    const auto& info = std::get<Info>(cmd->request.payload);
    EXPECT_EQ(info.cmd, "ls");
    EXPECT_EQ(info.cookie, std::nullopt);
    EXPECT_EQ(info.wait, std::nullopt);

    // An empty id is a valid id: only a missing one or one that is not a string is refused. A null
    // `wait` reads the same as an absent one.
    const auto empty = deserialize_ws_envelope(R"({"id":"","type":"cmd","payload":{"wait":null}})");
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_EQ(empty->id, "");
    // Both optionals are tested for presence, not for their contents: either one holding a value,
    // even `false`, would fail this.
    EXPECT_FALSE(std::get<Info>(empty->request.payload).cmd || std::get<Info>(empty->request.payload).wait);

    const auto ifs = deserialize_ws_envelope(R"({"id":"1","type":"ifs","payload":{"kind":"folder"}})");
    ASSERT_TRUE(ifs) << ifs.error().message;
    // Absent text fields of this payload become empty strings, not empty optionals as in `Info`,
    // so a handler cannot tell an omitted `path` from an empty one.
    const auto& post = std::get<IfsPost>(ifs->request.payload);
    EXPECT_EQ(post.kind, "folder");
    EXPECT_EQ(post.path, "");
    EXPECT_EQ(post.node, "");

    // The single array element fills the first field, `path`, and the fields after it fall back to
    // empty strings.
    const auto download = deserialize_ws_envelope(R"({"id":"1","type":"ifsdownload","payload":["/p"]})");
    ASSERT_TRUE(download) << download.error().message;
    const auto& d = std::get<IfsDownload>(download->request.payload);
    EXPECT_EQ(d.path, "/p");
    EXPECT_EQ(d.file, "");
    EXPECT_EQ(d.host, "");
    EXPECT_EQ(d.cookie, "");

    const auto save = deserialize_ws_envelope(R"({"id":"1","type":"ifssave","payload":{"path":"p","content":null}})");
    ASSERT_TRUE(save) << save.error().message;
    EXPECT_EQ(std::get<IfsSave>(save->request.payload).path, "p");
    // The content is kept as a JSON value, so null survives as a null value instead of turning
    // into an absent one.
    EXPECT_TRUE(std::get<IfsSave>(save->request.payload).content.is_null());

    const auto ping = deserialize_ws_envelope(R"({"id":"7","type":"ping"})");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->id, "7");
    // A ping has no payload struct; the variant then holds `std::monostate`, and a `std::get` for
    // one of the structs would throw.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ping->request.payload));
}

// The value under a single-key "type" map is a unit: the refusal reads like the one of
// every other string enum ("expected unit", see base/json/variants.h), not like the payload
// of a ping, and never names the variant by its lower-case wire name.
TEST(WsEnvelope, ANonUnitValueInATypeMapIsRefusedAsNoUnit) {
    const auto envelope = deserialize_ws_envelope(R"({"id":"1","type":{"cmd":5},"payload":{}})");
    ASSERT_FALSE(envelope);
    // The pattern is anchored at both ends, so extra words around the reason fail it, while the
    // column is left open.
    EXPECT_TRUE(std::regex_search(envelope.error().message,
                                  std::regex("^invalid type: integer `5`, expected unit at line 1 column [0-9]+$")))
        << envelope.error().message;
}

TEST(WsEnvelope, PlacesErrorsWhereTheReaderStopped) {
    const auto trailing = deserialize_ws_envelope(R"({"id":"1","type":"ping"}x)");
    ASSERT_FALSE(trailing);
    // The frame itself takes columns 1 to 24, with the closing brace at 24, so the stray `x` is at
    // column 25.
    EXPECT_EQ(trailing.error().message, "trailing characters at line 1 column 25");
    const auto missing = deserialize_ws_envelope("{\n\"type\":\"ping\"\n}");
    ASSERT_FALSE(missing);
    // A missing member can only be known once the object ends, so the position is that of the
    // closing brace: the third line, first column. The two newlines in the text are what move the
    // line count.
    EXPECT_EQ(missing.error().message, "missing field `id` at line 3 column 1");
}

}  // namespace
}  // namespace vantrel::tov
