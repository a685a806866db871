/*
 * Turns a response body into UTF-8. A byte-order mark picks the encoding first, then the charset
 * parameter of the Content-Type, then UTF-8 as the default. UTF-8 and two special encodings are
 * handled directly, and the rest go through iconv, with its converter names and its error handling
 * adapted to the Encoding Standard. Malformed input yields replacement characters instead of an
 * error, so decoding has no failure result.
 */
#include "net/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "base/text/utf8.h"
#include "net/whatwg_encodings.h"

namespace vantrel::net {

namespace {

// U+FFFD in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Writes one to three bytes, enough for code points up to U+FFFF; the callers here pass at most
// U+F7FF. U+0081 becomes C2 81, and U+F780 becomes EF 9E 80.
void append_code_point(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// glibc's converter for each encoding of the Encoding Standard that is not decoded by hand.
std::string_view iconv_name(std::string_view encoding) {
    // Several targets are wider than the label suggests, as the standard wants: GBK is decoded as
    // GB18030, and Shift_JIS and EUC-KR by the Windows code pages that extend them.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"ISO-8859-8-I", "ISO-8859-8"}, {"macintosh", "MACINTOSH"},   {"windows-874", "WINDOWS-874"},
        {"windows-1250", "CP1250"},     {"windows-1251", "CP1251"},   {"windows-1252", "CP1252"},
        {"windows-1253", "CP1253"},     {"windows-1254", "CP1254"},   {"windows-1255", "CP1255"},
        {"windows-1256", "CP1256"},     {"windows-1257", "CP1257"},   {"windows-1258", "CP1258"},
        {"x-mac-cyrillic", "MAC-CYRILLIC"}, {"GBK", "GB18030"},       {"gb18030", "GB18030"},
        {"Big5", "BIG5-HKSCS"},         {"Shift_JIS", "CP932"},       {"EUC-KR", "CP949"},
    };
    for (auto [name, converter] : kNames)
        if (name == encoding) return converter;
    return encoding;  // IBM866, ISO-8859-n, KOI8-R/U, EUC-JP, ISO-2022-JP, UTF-16BE/LE
}

// Owns an iconv descriptor. It is not copyable, since two owners would close the same descriptor
// twice.
class Converter {
public:
    explicit Converter(std::string_view from) : cd_(::iconv_open("UTF-8", std::string(from).c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (ok()) ::iconv_close(cd_);
    }
    // iconv_open reports failure as (iconv_t)-1, not as null.
    [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// windows-1252 maps the five bytes that glibc leaves undefined to the C1 controls.
bool is_c1_in_windows_1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

std::string decode_with_iconv(std::string_view bytes, std::string_view encoding) {
    Converter converter(iconv_name(encoding));
    // Without a converter for the encoding the bytes are read as UTF-8, so the caller still gets
    // text.
    if (!converter.ok()) return text::from_utf8_lossy(bytes);
    const bool utf16 = encoding == "UTF-16BE" || encoding == "UTF-16LE";
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
        char* next = buffer;
        std::size_t out_left = sizeof buffer;
        std::size_t done = ::iconv(converter.get(), &in, &in_left, &next, &out_left);
        // Saved at once, because the append below may allocate and change errno.
        int err = errno;
        // Done on failure too: iconv has already written what it converted before the point where
        // it stopped.
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        // E2BIG means that the buffer is full. iconv has moved `in` forward, so the next round
        // goes on with an empty buffer.
        if (done != static_cast<std::size_t>(-1) || err == E2BIG) continue;
        if (err == EILSEQ) {
            auto byte = static_cast<unsigned char>(*in);
            if (encoding == "windows-1252" && is_c1_in_windows_1252(byte))
                append_code_point(out, byte);
            else
                out += kReplacement;
            // `in` stands at the start of the bad sequence. UTF-16 skips a whole two-byte unit, or
            // all later units would be read one byte off; the minimum guards the end of the input.
            std::size_t skip = std::min<std::size_t>(utf16 ? 2 : 1, in_left);
            in += skip;
            in_left -= skip;
            ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        // In UTF-16LE the bytes 41 00 42 give "A" and then one U+FFFD for the lone last byte.
        out += kReplacement;  // EINVAL: the input ends inside a sequence
        break;
    }
    // Some converters hold back a character that the next one might combine with; a call without
    // input makes them write it out.
    char* next = buffer;
    std::size_t out_left = sizeof buffer;
    ::iconv(converter.get(), nullptr, nullptr, &next, &out_left);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    return out;
}

std::string_view trim_http_space(std::string_view s) {
    constexpr std::string_view kSpace = " \t";
    auto first = s.find_first_not_of(kSpace);
    // Without this, a string of blanks would reach substr with npos as its start.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// Walks the parameters from one ';' to the next. At the top of each round `i` stands on a ';', or
// is npos when none is left. The first parameter called charset wins, with its name compared in
// lower case.
std::optional<std::string> charset_parameter(std::string_view content_type) {
    const std::string_view& ct = content_type;
    std::size_t i = ct.find(';');
    while (i != std::string_view::npos) {
        ++i;  // past the ';'
        std::size_t end = ct.find_first_of("=;", i);
        if (end == std::string_view::npos) return std::nullopt;
        // A parameter without '=' is skipped: in "text/html; x; charset=latin1" the search from "
        // x" meets the ';' first, and the next round starts there.
        if (ct[end] == ';') {
            i = end;
            continue;
        }
        std::string name(trim_http_space(ct.substr(i, end - i)));
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        i = end + 1;
        while (i < ct.size() && (ct[i] == ' ' || ct[i] == '\t')) ++i;
        std::string value;
        if (i < ct.size() && ct[i] == '"') {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value. A ';' between quotes belongs to the value as well: a="x;y" is one parameter.
            for (++i; i < ct.size() && ct[i] != '"'; ++i) {
                if (ct[i] == '\\' && i + 1 < ct.size()) ++i;
                value.push_back(ct[i]);
            }
            // Anything between the closing quote and the next ';' is ignored.
            i = ct.find(';', i);
        } else {
            std::size_t semi = ct.find(';', i);
            value = std::string(trim_http_space(ct.substr(i, semi == std::string_view::npos ? semi : semi - i)));
            i = semi;
        }
        if (name == "charset") return value;
    }
    return std::nullopt;
}

// Names are compared exactly, so `encoding` has to be in the canonical spelling.
std::string decode_as(std::string_view bytes, std::string_view encoding) {
    if (encoding == "UTF-8") return text::from_utf8_lossy(bytes);
    // Any non-empty body becomes a single U+FFFD, whatever its length.
    if (encoding == "replacement") return bytes.empty() ? std::string() : std::string(kReplacement);
    if (encoding == "x-user-defined") {
        std::string out;
        // ASCII stays as it is, and 0x80 to 0xFF go to U+F780 to U+F7FF in the private use area.
        for (unsigned char c : bytes) append_code_point(out, c < 0x80 ? c : 0xF780 + (c - 0x80));
        return out;
    }
    return decode_with_iconv(bytes, encoding);
}

std::string decode_response_text(std::string_view body, std::string_view content_type) {
    // The mark outranks the Content-Type, and its bytes are cut off so they do not show up in the
    // text.
    if (body.starts_with("\xEF\xBB\xBF")) return decode_as(body.substr(3), "UTF-8");
    if (body.starts_with("\xFE\xFF")) return decode_as(body.substr(2), "UTF-16BE");
    if (body.starts_with("\xFF\xFE")) return decode_as(body.substr(2), "UTF-16LE");
    std::string_view encoding = "UTF-8";
    if (auto charset = charset_parameter(content_type))
        if (auto known = encoding_for_label(*charset)) encoding = *known;
    return decode_as(body, encoding);
}

}  // namespace vantrel::net
