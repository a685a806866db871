/*
 * Builds each event as a prepared head, the chunk's bytes as a JSON list and a constant tail,
 * joined in one string.
 */
#include "sdk/byte_data_events.h"

#include "base/json/byte_list.h"

namespace vantrel::sdk {

namespace {

constexpr std::string_view data_tail = R"(,"code":null,"message":null})";

}  // namespace

ByteDataEvents::ByteDataEvents(const json::OrderedValue& head) : head_(json::write(head)) {
    head_.pop_back();  // the closing brace: the members from "data" on follow
    // The leading comma requires that the head has at least one member.
    head_ += R"(,"data":)";
}

template <class Bytes>
std::string ByteDataEvents::event(Bytes bytes) const {
    std::string text;
    // A byte takes at most four characters, as in "255,", and the brackets two: three bytes
    // reserve 14 for a list of at most 13.
    text.reserve(head_.size() + bytes.size() * 4 + 2 + data_tail.size());
    text += head_;
    json::append_byte_list(text, bytes);
    text += data_tail;
    return text;
}

std::string ByteDataEvents::operator()(std::span<const std::byte> bytes) const { return event(bytes); }

std::string ByteDataEvents::operator()(std::string_view bytes) const { return event(bytes); }

}  // namespace vantrel::sdk
