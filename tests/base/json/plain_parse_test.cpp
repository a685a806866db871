// The quick reading of valid JSON against the slow one that gives the reader's errors: for
// every text the quick one accepts, the slow one accepts it too and builds the same tree,
// positions included; texts the quick one leaves alone still read as before.
#include "base/json/plain_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/json/node.h"

namespace vantrel::json {
namespace {

using detail::parse_plain;
using detail::parse_with_lexer;

// Why two trees differ, or empty when they are the same (kinds, values, positions, order).
std::string difference(const Node& a, const Node& b, const std::string& where = "$") {
    const auto at = [&](const Node& n) {
        return std::to_string(n.position().line) + ":" + std::to_string(n.position().column);
    };
    // Settled first because the accessors below are chosen by a's kind and then used on both
    // nodes.
    if (a.kind() != b.kind()) return where + ": kinds differ";
    if (!(a.position() == b.position())) return where + ": positions " + at(a) + " and " + at(b);
    switch (a.kind()) {
        case Node::Kind::null: return "";
        case Node::Kind::boolean: return a.as_bool() == b.as_bool() ? "" : where + ": booleans differ";
        case Node::Kind::integer: return a.as_int() == b.as_int() ? "" : where + ": integers differ";
        case Node::Kind::unsigned_integer: return a.as_uint() == b.as_uint() ? "" : where + ": integers differ";
        case Node::Kind::floating:
            // Compares the bits, since == would call 0.0 and -0.0 equal.
            return std::bit_cast<std::uint64_t>(a.as_double()) == std::bit_cast<std::uint64_t>(b.as_double())
                       ? ""
                       : where + ": numbers differ";
        case Node::Kind::string: return a.as_string() == b.as_string() ? "" : where + ": strings differ";
        case Node::Kind::array: {
            if (a.elements().size() != b.elements().size()) return where + ": lengths differ";
            // Returns at the first difference, with the path to it built up on the way, such as
            // "$.b[1].c: kinds differ".
            for (std::size_t i = 0; i < a.elements().size(); ++i)
                if (auto d = difference(a.elements()[i], b.elements()[i], where + "[" + std::to_string(i) + "]"); !d.empty())
                    return d;
            return "";
        }
        case Node::Kind::object: {
            if (a.members().size() != b.members().size()) return where + ": sizes differ";
            for (std::size_t i = 0; i < a.members().size(); ++i) {
                // Members are compared index by index, so the same keys in another order count as
                // a difference, and repeated keys have to match one by one.
                if (a.members()[i].first != b.members()[i].first) return where + ": keys differ";
                if (auto d = difference(a.members()[i].second, b.members()[i].second, where + "." + a.members()[i].first);
                    !d.empty())
                    return d;
            }
            return "";
        }
        // A node left unread is reported even when both trees have one at the same place.
        case Node::Kind::unread: return where + ": unread";
    }
    return "";
}

// Checks one text both ways; true when the quick way read it.
bool check(const std::string& text) {
    const auto quick = parse_plain(text);
    const auto slow = parse_with_lexer(text);
    const auto both = parse(text);
    // parse has to agree with the slow reader on every text: the same tree when it is accepted,
    // the same message when it is not.
    if (slow) {
        EXPECT_TRUE(both) << text;
        if (both) EXPECT_EQ(difference(*both, *slow), "") << text;
    } else {
        EXPECT_FALSE(both) << text;
        if (!both) EXPECT_EQ(both.error().message, slow.error().message) << text;
    }
    // Declining a text is no failure here; the caller decides from the returned value whether that
    // was allowed.
    if (!quick) return false;
    // The reverse is a failure: the quick reader must not accept what the slow one refuses.
    EXPECT_TRUE(slow) << "only the quick way accepts: " << text;
    if (slow) EXPECT_EQ(difference(*quick, *slow), "") << text;
    return true;
}

TEST(PlainParse, ReadsValidTextsAsTheSlowReaderDoes) {
    // Takes in both ends of the 64-bit integer range, the smallest and largest normal doubles,
    // surrogate pairs, and 128 arrays inside one another; the next test has 129.
    const std::vector<std::string> valid = {
        "null", "true", "false", "0", "-0", "-0.0", "1", "-1", "123456789", "18446744073709551615",
        "-9223372036854775808", "1.5", "-2.5e-3", "1E5", "1e+5", "0.1", "3.141592653589793", "2.2250738585072014e-308",
        "1.7976931348623157e308", "\"\"", "\"plain\"", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u0000\u001f\u00e9\uFFFF")",
        R"("\ud83d\ude00 \uD834\uDD1E")", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf\"", "[]", "{}",
        " [ 1 , 2 ,3 ] ", "\t{\n\"a\" :\r\n1,\"b\":[true,{\"c\":null}]}\n", R"({"a":1,"a":2})", "[[[[[]]]]]",
        "{\"k\":\"v\",\n  \"n\": [1.0, -0, 0, 1e-2]\n}", std::string(128, '[') + std::string(128, ']'),
    };
    for (const auto& text : valid) EXPECT_TRUE(check(text)) << text;
}

TEST(PlainParse, LeavesEveryFaultToTheSlowReader) {
    // The texts containing a zero byte are given with their length, since building a string from a
    // plain literal would stop at that byte.
    const std::vector<std::string> faulty = {
        "", " ", "nul", "truex", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{a:1}", "01", "-01", "1.", ".5", "+1",
        "1e", "1e+", "-", "--1", "0x10", "\"unterminated", "\"bad \\x escape\"", "\"\\u12\"", "\"\\uD800\"",
        "\"\\uDC00\"", "\"\\uD800\\u0041\"", "\"tab\there\"", "\"nl\nhere\"", "\"\xff\"", "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "[1]x", "1 2", "\xEF\xBB\xBF{}", std::string("[1]\0", 4),
        std::string("\"a\0b\"", 5), "18446744073709551616", "-9223372036854775809", "1e400", "-1e400",
        std::string(129, '[') + std::string(129, ']'), "[", "{", "{\"a\"", "{\"a\":", "[1,", "tru", "NaN", "Infinity",
    };
    // The result is ignored: check already compares the answers, and a few of these texts, such as
    // 18446744073709551616, are accepted by the slow reader.
    for (const auto& text : faulty) check(text);
    // Out of range for the quick reader, accepted by the slow one as it always was.
    for (const char* text : {"18446744073709551616", "-9223372036854775809", "1e-400"}) {
        EXPECT_FALSE(parse_plain(text)) << text;
        EXPECT_TRUE(parse(text)) << text;
    }
}

// Long strings are looked at many bytes at a time: each byte that ends a run of plain ones is
// found at every place it can stand.
TEST(PlainParse, FindsTheEndOfEachRunOfPlainBytesWhereverItStands) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // 0x7f is valid because JSON bars unescaped control characters only below 0x20. The bare quote
    // ends the string early and leaves the b's as stray text. 0x80 is a continuation byte with
    // nothing before it, and the last entry is a three-byte character missing its third byte.
    const Case cases[] = {{"\\n", true},   {"\\u00e9", true}, {"\x7f", true},  {"\xc3\xa9", true}, {"\x01", false},
                          {"\x1f", false}, {"\"", false},      {"\x80", false}, {"\xff", false},     {"\xe2\x82", false}};
    for (const Case& c : cases)
        for (std::size_t at = 0; at < 40; ++at)
            EXPECT_EQ(check("\"" + std::string(at, 'a') + c.bytes + std::string(40, 'b') + "\""), c.valid) << at;
}

// Random JSON texts, and those texts damaged at random: whatever the quick reader accepts the
// slow one accepts alike, and the whole parse answers as the slow one does.
class RandomJson {
public:
    // With a fixed seed, one build makes the same texts on each run, so a failure can be repeated.
    explicit RandomJson(std::uint32_t seed) : random_(seed) {}

    std::string value(int depth = 0) {
        // Cases 6 and 7, the array and the object, can be drawn only while depth is below 6. From
        // there on just 0 to 5 remain, so the recursion ends.
        switch (pick(depth < 6 ? 8 : 6)) {
            case 0: return space() + "null" + space();
            case 1: return space() + (pick(2) ? "true" : "false") + space();
            case 2: return space() + number() + space();
            case 3: return space() + string() + space();
            // The generator gives 0 to 4294967295, so taking away 2^31 yields -2147483648 to
            // 2147483647.
            case 4: return space() + std::to_string(static_cast<std::int64_t>(random_()) - (1ll << 31)) + space();
            case 5: return space() + string() + space();
            case 6: {
                std::string out = space() + "[";
                const int n = static_cast<int>(pick(5));
                for (int i = 0; i < n; ++i) out += (i ? "," : "") + value(depth + 1);
                // Elements bring their own space around them, so it is added here just for the
                // empty array.
                return out + (n == 0 ? space() : "") + "]" + space();
            }
            default: {
                std::string out = space() + "{";
                const int n = static_cast<int>(pick(5));
                // A key gets its space explicitly, while the space after the colon comes from the
                // nested value.
                for (int i = 0; i < n; ++i) out += (i ? "," : "") + space() + string() + space() + ":" + value(depth + 1);
                return out + (n == 0 ? space() : "") + "}" + space();
            }
        }
    }

    std::string damaged(std::string text) {
        // An empty text has no position to pick, and pick(0) would wrap n - 1 round to the largest
        // size.
        if (text.empty()) return text;
        const std::size_t at = pick(text.size());
        switch (pick(3)) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, bytes_[pick(bytes_.size())]); break;
            // The new byte can equal the old one or be just as valid, so a damaged text may still
            // parse; the callers do not expect a refusal.
            default: text[at] = bytes_[pick(bytes_.size())]; break;
        }
        return text;
    }

private:
    // Gives 0 to n - 1, both included, so n must be at least 1.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    std::string space() {
        // Three of the eight entries are empty, so space is left out three times in eight.
        static const char* kinds[] = {"", "", "", " ", "\n", "\t", "\r\n", "  "};
        return kinds[pick(8)];
    }

    std::string digits(std::size_t most) {
        std::string out;
        const std::size_t n = 1 + pick(most);
        for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + pick(10)));
        return out;
    }

    std::string number() {
        std::string out = pick(2) ? "-" : "";
        // A quarter of the numbers have a lone 0 before any fraction. The rest start with 1 to 9,
        // which rules out a leading zero, and can reach 21 digits, more than a 64-bit integer
        // holds.
        out += pick(4) == 0 ? "0" : std::string(1, static_cast<char>('1' + pick(9))) + (pick(2) ? digits(20) : "");
        if (pick(2)) out += "." + digits(18);
        // One number in three gets an exponent of up to three digits, which can go well past the
        // range of a double.
        if (pick(3) == 0) out += std::string(pick(2) ? "e" : "E") + (pick(2) ? "-" : pick(2) ? "+" : "") + digits(3);
        return out;
    }

    std::string string() {
        // Each piece is valid by itself, and the surrogate pair is a single piece, so any sequence
        // of them makes a valid string. The brackets, colon and comma check that structural
        // characters inside a string are taken as text.
        static const std::vector<std::string> pieces = {
            "a", "Z", " ", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u0041", "\\u00e9", "\\u20AC",
            "\\ud83d\\ude00", "\\u0000", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "'", "{", "]", ":", ","};
        std::string out = "\"";
        const std::size_t n = pick(8);
        for (std::size_t i = 0; i < n; ++i) out += pieces[pick(pieces.size())];
        return out + "\"";
    }

    std::mt19937 random_;
    static constexpr char kBytes[] = "{}[]:,\"\\ \n0123456789.eE+-truefalsn\x01\x7f\xc3\xa9\xff";
    // The length is passed without the literal's closing zero byte, so that byte is not among
    // those used for damage.
    const std::string bytes_ = std::string(kBytes, sizeof kBytes - 1);
};

TEST(PlainParse, AgreesWithTheSlowReaderOnRandomTexts) {
    RandomJson random(20240607);
    int read_quickly = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string text = random.value();
        // Adds 1 for each undamaged text the quick reader took; the damaged ones below are checked
        // but not counted.
        read_quickly += check(text);
        for (int k = 0; k < 3; ++k) check(random.damaged(text));
    }
    // Valid texts are read the quick way but for the few numbers out of its range.
    EXPECT_GT(read_quickly, 3800);
}

}  // namespace
}  // namespace vantrel::json
