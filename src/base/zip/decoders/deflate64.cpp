// Method 9: Deflate64, the Deflate format with a 64 KiB window, length code 285 meaning a
// base of 3 with 16 extra bits, and the distance codes 30 and 31 (32769 and 49153, 14 extra
// bits each). zlib does not read it, so this is a small inflater of its own: canonical Huffman
// codes decoded a bit at a time, the window a ring buffer that also serves as the history.
#include <array>
#include <cstring>
#include <vector>

#include "base/zip/decoders/decoder.h"
#include "base/zip/errors.h"

namespace vantrel::zip {
namespace {

// The farthest distance the tables can express is 49153 + 16383 = 65536, so every match source is
// still in the ring.
constexpr std::size_t window_size = 64 * 1024;
constexpr int max_bits = 15;
// The fixed code assigns lengths to 288 symbols, although decode_symbol rejects the last two, 286
// and 287.
constexpr int literal_codes = 288;
constexpr int distance_codes = 32;

// Indexed by symbol minus 257, together with length_extra: symbol 265 is index 8, base 11 with one
// extra bit, so a length of 11 or 12.
constexpr std::array<std::uint16_t, 29> length_base = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                       15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Indexed by the distance symbol itself: symbol 4 has base 5 and one extra bit, giving distance 5
// or 6.
constexpr std::array<std::uint32_t, 32> distance_base = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,   49,   65,    97,    129,   193,
    257,  385,  513,  769,  1025, 1537,  2049,  3073,  4097,  6145,  8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> distance_extra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block sends the code lengths of the code-length alphabet.
constexpr std::array<std::uint8_t, 19> code_length_order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: how many codes each length has, and the symbols in code order.
struct Huffman {
    // Slot 0 counts the symbols that have no code; the loops start at length 1 to skip it.
    std::array<std::uint16_t, max_bits + 1> count{};
    std::vector<std::uint16_t> symbol;

    // False when the lengths over-subscribe the code space.
    bool build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        for (int i = 0; i < n; ++i) ++count[lengths[i]];
        // Counts the codes still free at each length. Lengths 1, 2, 2 leave 1 and then 0, while
        // three codes of length 1 give 2 - 3 = -1 and fail. Space left over is accepted, as a
        // block with a single distance code needs.
        int left = 1;
        for (int len = 1; len <= max_bits; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) return false;
        }
        // The start of each length's run in symbol; the extra slot takes the write at max_bits +
        // 1. For symbols 0, 1, 2 with lengths 2, 1, 2 the runs start at 0 and 1, and symbol
        // becomes 1, 0, 2.
        std::array<std::uint16_t, max_bits + 2> offset{};
        for (int len = 1; len <= max_bits; ++len) offset[len + 1] = offset[len] + count[len];
        symbol.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            if (lengths[i] != 0) symbol[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
        return true;
    }
};

// A state machine that can stop after any output byte. One match can be far longer than the
// caller's buffer, so unfinished work stays in state_, stored_left_ and copy_left_ and the next
// read() resumes it. Input flows from byte() through bits() to decode(), and all output goes
// through emit(), which keeps the window in step.
class Deflate64Decoder final : public Decoder {
public:
    explicit Deflate64Decoder(CompressedInput& input) : input_(input), window_(window_size) {}

    ErrorOr<std::size_t> read(std::span<char> out) override {
        std::size_t produced = 0;
        while (produced < out.size()) {
            // A pending match goes first, because the next symbol may refer to the bytes it
            // produces.
            if (copy_left_ > 0) {
                // Copying one byte at a time lets a match overlap its own output: distance 1 and
                // length 4 after "a" gives "aaaa". The subtraction cannot wrap, since
                // decode_symbol checked the distance and position_ only grows.
                const std::uint8_t byte = window_[(position_ - copy_distance_) % window_size];
                emit(out, produced, byte);
                --copy_left_;
                continue;
            }
            switch (state_) {
                case State::block_header:
                    // Reached only between blocks, so the final block has been fully delivered;
                    // later calls return here again with 0.
                    if (last_block_) return produced;
                    TRY(read_block_header());
                    break;
                case State::stored:
                    // Tested before reading, so a stored block of length 0 takes no input byte.
                    if (stored_left_ == 0) {
                        state_ = State::block_header;
                        break;
                    }
                    emit(out, produced, TRY(byte()));
                    --stored_left_;
                    break;
                case State::coded:
                    TRY(decode_symbol(out, produced));
                    break;
            }
        }
        return produced;
    }

private:
    enum class State { block_header, stored, coded };

    // Needs room in `out`; the loop in read() guarantees one free byte, and each turn emits at
    // most one.
    void emit(std::span<char> out, std::size_t& produced, std::uint8_t b) {
        out[produced++] = static_cast<char>(b);
        window_[position_ % window_size] = b;
        ++position_;
    }

    // The next whole byte of input (the bit buffer is empty at the byte boundaries that use it).
    ErrorOr<std::uint8_t> byte() {
        // The view points into input_'s buffer, so it is replaced only once used up. Needing a
        // byte after the end means the data was cut short.
        while (chunk_.empty()) {
            chunk_ = TRY(input_.next());
            if (chunk_.empty()) return make_error(std::string(texts::truncated));
        }
        const auto b = static_cast<std::uint8_t>(chunk_.front());
        chunk_.remove_prefix(1);
        return b;
    }

    // `n` bits (at most 16), least significant first.
    ErrorOr<std::uint32_t> bits(int n) {
        // Takes no more bytes than needed, so fewer than 8 bits remain after each call and the
        // buffer never holds more than 23. With n of 0 it reads nothing and returns 0, which suits
        // codes without extra bits.
        while (bit_count_ < n) {
            bit_buffer_ |= std::uint32_t{TRY(byte())} << bit_count_;
            bit_count_ += 8;
        }
        const std::uint32_t value = bit_buffer_ & ((std::uint32_t{1} << n) - 1);
        bit_buffer_ >>= n;
        bit_count_ -= n;
        return value;
    }

    // Extends the code by one bit per turn; `first` is the lowest code of the current length and
    // `index` the number of symbols with shorter codes. With lengths 2, 1, 2 the bits 1, 1 miss at
    // length 1, then give code 3, first 2, index 1, hence symbol[2], which is 2.
    ErrorOr<int> decode(const Huffman& h) {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= max_bits; ++len) {
            code |= static_cast<int>(TRY(bits(1)));
            const int count = h.count[len];
            if (code - count < first) return h.symbol[static_cast<std::size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        // Reached when an incomplete or empty code does not assign the bits read.
        return make_error(corrupt_data("invalid Huffman code"));
    }

    ErrorOr<void> read_block_header() {
        last_block_ = TRY(bits(1)) == 1;
        switch (TRY(bits(2))) {
            case 0: {
                // Fewer than 8 bits are left here, all of them padding up to the byte boundary
                // where the lengths start.
                bit_buffer_ = 0;
                bit_count_ = 0;
                const std::uint32_t length = TRY(byte()) | (std::uint32_t{TRY(byte())} << 8);
                const std::uint32_t complement = TRY(byte()) | (std::uint32_t{TRY(byte())} << 8);
                // The second value must be the first with all 16 bits inverted: 5 pairs with
                // 0xFFFA.
                if ((length ^ 0xFFFF) != complement) return make_error(corrupt_data("bad stored block length"));
                stored_left_ = length;
                state_ = State::stored;
                return {};
            }
            case 1: use_fixed_codes(); break;
            case 2: TRY(read_dynamic_codes()); break;
            default: return make_error(corrupt_data("invalid block type"));
        }
        state_ = State::coded;
        return {};
    }

    void use_fixed_codes() {
        std::array<std::uint8_t, literal_codes + distance_codes> lengths{};
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < literal_codes; ++i) lengths[i] = 8;
        for (int i = 0; i < distance_codes; ++i) lengths[literal_codes + i] = 5;
        // The results can be ignored: these constant lengths fill the code space exactly.
        literals_.build(lengths.data(), literal_codes);
        distances_.build(lengths.data() + literal_codes, distance_codes);
    }

    ErrorOr<void> read_dynamic_codes() {
        const int literal_count = static_cast<int>(TRY(bits(5))) + 257;
        const int distance_count = static_cast<int>(TRY(bits(5))) + 1;
        const int length_count = static_cast<int>(TRY(bits(4))) + 4;
        // Five bits can ask for up to 288, but 285 is the last symbol with a meaning.
        if (literal_count > 286) return make_error(corrupt_data("too many literal codes"));
        std::array<std::uint8_t, 19> code_lengths{};
        // Lengths not sent stay zero, so those symbols get no code.
        for (int i = 0; i < length_count; ++i) code_lengths[code_length_order[i]] = static_cast<std::uint8_t>(TRY(bits(3)));
        Huffman length_code;
        if (!length_code.build(code_lengths.data(), 19)) return make_error(corrupt_data("bad code lengths code"));

        std::array<std::uint8_t, literal_codes + distance_codes> lengths{};
        int at = 0;
        // Literal and distance lengths form one sequence, so a repeat may run across the boundary
        // between them.
        while (at < literal_count + distance_count) {
            const int symbol = TRY(decode(length_code));
            if (symbol < 16) {
                lengths[at++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (at == 0) return make_error(corrupt_data("repeat with no previous length"));
                value = lengths[at - 1];
                repeat = 3 + static_cast<int>(TRY(bits(2)));
            } else if (symbol == 17) {
                repeat = 3 + static_cast<int>(TRY(bits(3)));
            } else {
                repeat = 11 + static_cast<int>(TRY(bits(7)));
            }
            // Checked before writing, which keeps `at` within the array: at most 286 + 32 = 318 of
            // 320.
            if (at + repeat > literal_count + distance_count) return make_error(corrupt_data("too many code lengths"));
            while (repeat-- > 0) lengths[at++] = value;
        }
        // Without symbol 256 the block could never end. At least 257 literal lengths are read, so
        // this slot is never a distance length.
        if (lengths[256] == 0) return make_error(corrupt_data("no end-of-block code"));
        // The distance lengths start right after the literal_count literals; the copy pads them
        // with zeros to the full 32.
        std::array<std::uint8_t, distance_codes> distance_lengths{};
        std::memcpy(distance_lengths.data(), lengths.data() + literal_count, static_cast<std::size_t>(distance_count));
        if (!literals_.build(lengths.data(), literal_count) ||
            !distances_.build(distance_lengths.data(), distance_codes))
            return make_error(corrupt_data("bad Huffman code lengths"));
        return {};
    }

    ErrorOr<void> decode_symbol(std::span<char> out, std::size_t& produced) {
        const int symbol = TRY(decode(literals_));
        if (symbol < 256) {
            emit(out, produced, static_cast<std::uint8_t>(symbol));
            return {};
        }
        if (symbol == 256) {
            state_ = State::block_header;
            return {};
        }
        // A match is only recorded here; read() copies it, as room allows.
        const int length_code = symbol - 257;
        if (length_code >= static_cast<int>(length_base.size())) return make_error(corrupt_data("invalid length code"));
        const std::uint32_t length = length_base[length_code] + TRY(bits(length_extra[length_code]));
        const int distance_code = TRY(decode(distances_));
        const std::uint32_t distance = distance_base[distance_code] + TRY(bits(distance_extra[distance_code]));
        // Slots not yet written hold the window's initial zeros, not contents, so distance 5 after
        // 3 bytes is an error.
        if (distance > position_ || distance > window_size) return make_error(corrupt_data("distance too far back"));
        copy_left_ = length;
        copy_distance_ = distance;
        return {};
    }

    CompressedInput& input_;
    std::string_view chunk_;
    std::uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;

    std::vector<std::uint8_t> window_;
    std::uint64_t position_ = 0;  // bytes produced so far
    State state_ = State::block_header;
    bool last_block_ = false;
    std::uint32_t stored_left_ = 0;
    std::uint32_t copy_left_ = 0;
    std::uint32_t copy_distance_ = 0;
    Huffman literals_;
    Huffman distances_;
};

}  // namespace

std::unique_ptr<Decoder> make_deflate64_decoder(CompressedInput& input) {
    return std::make_unique<Deflate64Decoder>(input);
}

}  // namespace vantrel::zip
