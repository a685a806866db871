/*
 * Splits terminal input into events. feed() appends new bytes to pending_ and calls parse_one() on
 * the front until the buffer is empty or a step reports that it needs more bytes; a complete step
 * says how many bytes it used and may carry an event. parse_one() picks the decoder from the first
 * two bytes, and what is left unfinished stays in pending_ for the next call.
 */
#include "term/input_parser.h"

#include "base/text/utf8.h"
#include "term/csi_decoding.h"

namespace tuiostrel::term {

namespace {

using detail::ParseStep;

constexpr char kEsc = '\x1b';

KeyModifiers with(KeyModifiers modifiers, std::uint8_t bits) {
    return KeyModifiers{static_cast<std::uint8_t>(modifiers.bits | bits)};
}

// One UTF-8 character: need_more when it is cut off, a skipped byte when it is invalid.
ParseStep parse_utf8(std::string_view in) {
    auto lead = static_cast<unsigned char>(in[0]);
    const std::size_t length = vantrel::text::utf8_sequence_length(lead);
    if (length < 2) return ParseStep::skip(1);
    // The mask keeps the lead byte's payload bits: 0x1f for length 2, 0x0f for 3, 0x07 for 4. For
    // 0xc3 0xa9 that gives 3, then (3 << 6) | 0x29 = 0xe9.
    char32_t cp = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= in.size()) return ParseStep::need_more();
        auto byte = static_cast<unsigned char>(in[i]);
        // Dropping one byte lets the byte that broke the sequence be parsed again: 0xc3 0x41 loses
        // 0xc3 and still gives the key A.
        if ((byte & 0xc0) != 0x80) return ParseStep::skip(1);
        cp = (cp << 6) | (byte & 0x3f);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return ParseStep::skip(1);
    return ParseStep::of(length, detail::char_key(cp));
}

// A key that is not an escape sequence: a control byte or a character.
ParseStep parse_plain(std::string_view in) {
    auto byte = static_cast<unsigned char>(in[0]);
    switch (byte) {
        case 0x00: return ParseStep::of(1, detail::char_key(U' ', {kControl}));
        case 0x08: case 0x7f: return ParseStep::of(1, detail::key(KeyCodeKind::Backspace));
        case 0x09: return ParseStep::of(1, detail::key(KeyCodeKind::Tab));
        case 0x0a: case 0x0d: return ParseStep::of(1, detail::key(KeyCodeKind::Enter));
        case 0x1b: return ParseStep::of(1, detail::key(KeyCodeKind::Esc));
        default: break;
    }
    // 0x01 becomes Ctrl+A and 0x1a Ctrl+Z; Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M share their bytes
    // with Backspace, Tab and Enter and were returned above.
    if (byte < 0x1b) return ParseStep::of(1, detail::char_key(U'a' + (byte - 1), {kControl}));
    if (byte < 0x20) {  // Ctrl+\ Ctrl+] Ctrl+^ Ctrl+_
        static constexpr char32_t keys[] = {U'\\', U']', U'^', U'_'};
        return ParseStep::of(1, detail::char_key(keys[byte - 0x1c], {kControl}));
    }
    if (byte < 0x80) {
        bool upper = byte >= 'A' && byte <= 'Z';
        return ParseStep::of(1, detail::char_key(byte, upper ? KeyModifiers{kShift} : KeyModifiers{}));
    }
    return parse_utf8(in);
}

ParseStep parse_one(std::string_view in) {
    if (in[0] != kEsc) return parse_plain(in);
    if (in.size() < 2) return ParseStep::need_more();
    switch (in[1]) {
        case '[': return detail::parse_csi(in);
        case 'O': return detail::parse_ss3(in);
        case kEsc: return ParseStep::of(1, detail::key(KeyCodeKind::Esc));  // the second ESC starts anew
        default: break;
    }
    // ESC before a key is that key with Alt.
    ParseStep inner = parse_plain(in.substr(1));
    // ESC and the cut-off character stay pending together, so the Alt is not lost.
    if (!inner.complete) return inner;
    inner.consumed += 1;
    if (inner.event) {
        if (auto* k = std::get_if<KeyEvent>(&*inner.event)) k->modifiers = with(k->modifiers, kAlt);
    }
    return inner;
}

}  // namespace

std::vector<Event> InputParser::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::string_view rest(pending_);
    std::vector<Event> events;
    while (!rest.empty()) {
        if (rest.size() == 1 && rest[0] == kEsc) {  // nothing follows it in this read: the Esc key
            events.emplace_back(detail::key(KeyCodeKind::Esc));
            rest.remove_prefix(1);
            break;
        }
        ParseStep step = parse_one(rest);
        if (!step.complete) break;
        rest.remove_prefix(step.consumed);
        if (step.event) events.push_back(std::move(*step.event));
    }
    // rest points into pending_, so the buffer may change only now that parsing is over. What goes
    // is the front part that was consumed.
    pending_.erase(0, pending_.size() - rest.size());
    return events;
}

}  // namespace tuiostrel::term
