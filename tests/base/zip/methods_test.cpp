// Every compression method decodes to the stored contents, from archives made here and from
// archives made by other ZIP writers (fixtures/README.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/zip/archive.h"
#include "base/zip/zip_builder.h"
#include "support/temp_dir.h"

namespace vantrel::zip {
namespace {

using testing::build_zip;
using testing::TestEntry;
using testing::write_bytes;

// The number runs from 0 to 96 and starts again, so the text repeats itself every 2124 bytes and
// gives the compressors matches to find. The 3000 lines come to 65690 bytes, just over 64 KiB.
std::string sample_text() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 97) + " of the sample\n";
    return text;
}

TEST(ZipMethods, EachMethodDecodesToTheContents) {
    struct Case {
        const char* label;
        std::uint16_t method;
    };
    // The labels name the archive files and the failure trace; the numbers are ZIP method ids,
    // which build_zip passes to compress.
    const Case cases[] = {{"stored", 0}, {"deflate", 8}, {"bzip2", 12}, {"lzma", 14}, {"zstd", 93}, {"xz", 95}};
    vantrel::testing::TempDir dir("zip-methods");
    const std::string text = sample_text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir / (std::string(c.label) + ".zip");
        // The order of this list is the index that read_entry takes below: 0 for the text, 1 for
        // the empty entry. Empty contents still give a non-empty stream for the compressing
        // methods; raw Deflate, for one, writes a block holding just its end code.
        write_bytes(path, build_zip({{.name = "a.txt", .contents = text, .method = c.method},
                                     {.name = "empty.txt", .contents = "", .method = c.method}}));
        auto archive = Archive::open(path);
        ASSERT_TRUE(archive) << archive.error().chain();
        auto contents = archive->read_entry(0);
        ASSERT_TRUE(contents) << contents.error().chain();
        EXPECT_EQ(*contents, text);
        auto empty = archive->read_entry(1);
        ASSERT_TRUE(empty) << empty.error().chain();
        EXPECT_EQ(*empty, "");
    }
}

TEST(ZipMethods, ArchivesOfOtherWritersDecode) {
    auto archive = Archive::open(ZIP_FIXTURES_DIR "/python-methods.zip");
    ASSERT_TRUE(archive) << archive.error().chain();
    // The count is asserted first because the loop indexes four entries without looking at the
    // size again.
    ASSERT_EQ(archive->entries().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& name = archive->entries()[i].name;
        SCOPED_TRACE(name);
        std::string expected;
        // Each fixture entry holds 40 lines that contain its own name, so contents returned for
        // the wrong entry fail the comparison too.
        for (int n = 0; n < 40; ++n) expected += "made by zipfile with " + name + "\n";
        auto contents = archive->read_entry(i);
        ASSERT_TRUE(contents) << contents.error().chain();
        EXPECT_EQ(*contents, expected);
    }
}

// 7-Zip's Deflate64 reaches back further than 32 KiB (distance codes 30 and 31).
TEST(ZipMethods, Deflate64FromSevenZipDecodes) {
    auto archive = Archive::open(ZIP_FIXTURES_DIR "/deflate64.zip");
    ASSERT_TRUE(archive) << archive.error().chain();
    ASSERT_EQ(archive->entries().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(archive->entries()[i].method, 9);
        auto contents = archive->read_entry(i);
        ASSERT_TRUE(contents) << archive->entries()[i].name << ": " << contents.error().chain();
        EXPECT_EQ(contents->size(), archive->entries()[i].uncompressed_size);
    }
    std::string short_text;
    for (int n = 0; n < 3; ++n) short_text += "Deflate64 says hello\n";
    // Both entries were read successfully in the loop, so the results are dereferenced here
    // without another check.
    EXPECT_EQ(*archive->read_entry(1), short_text);
    const auto long_text = *archive->read_entry(0);
    // The text repeats after 50000 bytes, further back than the 32768 that plain Deflate can
    // reach.
    EXPECT_EQ(long_text.substr(50000, 50000), long_text.substr(0, 50000));
}

// A Deflate64 stream written bit by bit with the fixed codes.
class FixedCodeStream {
public:
    // Plain numbers, such as block headers and extra bits, go out least significant bit first, the
    // reverse of code(): bits(1, 2) puts 1, then 0.
    void bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i) put((value >> i) & 1);
    }
    // Huffman codes go out most significant bit first.
    void code(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) put((value >> i) & 1);
    }
    // The fixed table gives bytes 0 to 143 eight bits from 0x30 and the rest nine bits from 0x190.
    // 'a' is 97, so it becomes 0x91 in eight bits.
    void literal(std::uint8_t b) {
        if (b < 144) code(0x30 + b, 8);
        else code(0x190 + (b - 144), 9);
    }
    // Takes symbols from 256 up: 256 is seven zero bits, 279 is 23 in seven bits, and 285 is 0xC5
    // in eight.
    void length_symbol(int symbol) {
        if (symbol < 280) code(symbol - 256, 7);
        else code(0xC0 + (symbol - 280), 8);
    }
    // Nothing is left to flush, since put() writes straight into the last byte and its unused high
    // bits are zero. The caller has to write symbol 256 first to end the block.
    std::string finish() { return out_; }

private:
    // Fills each byte from its lowest bit up and appends a new one when used_ is 0. The test's
    // first three bits, 1, 1 and 0, make 0x03.
    void put(std::uint32_t bit) {
        if (used_ == 0) out_ += '\0';
        out_.back() = static_cast<char>(out_.back() | (bit << used_));
        used_ = (used_ + 1) % 8;
    }
    std::string out_;
    int used_ = 0;
};

TEST(ZipMethods, Deflate64LongLengthAndFarDistanceCodes) {
    FixedCodeStream s;
    s.bits(1, 1);  // last block
    s.bits(1, 2);  // fixed codes
    std::string expected;
    // The far copy below reaches back 49160 bytes, so at least that much output has to exist
    // before it.
    for (int i = 0; i < 50000; ++i) {
        const auto b = static_cast<std::uint8_t>('a' + (i * 7 + i / 13) % 26);
        s.literal(b);
        expected += static_cast<char>(b);
    }
    // Length code 285: 3 plus 16 extra bits (here 1000 + 3), distance 1 (code 0).
    s.length_symbol(285);
    // Plain Deflate reads 285 as a length of 258 without extra bits; a decoder doing so here would
    // take these 16 bits for the next codes.
    s.bits(1000, 16);
    s.code(0, 5);
    expected += std::string(1003, expected.back());
    // Distance code 31: 49153 plus 14 extra bits (here 7), length 10 (code 264).
    s.length_symbol(264);
    s.code(31, 5);
    s.bits(7, 14);
    // Each append moves the source along by one: the first byte comes from 51003 - 49160 = 1843,
    // the last from 1852.
    for (int i = 0; i < 10; ++i) expected += expected[expected.size() - 49160];
    s.length_symbol(256);

    vantrel::testing::TempDir dir("zip-deflate64");
    // compress() throws for method 9, so the stream is handed over ready-made, while the CRC and
    // size still come from `expected`.
    write_bytes(dir / "a.zip", build_zip({{.name = "x", .contents = expected, .method = 9, .compressed = s.finish()}}));
    auto archive = Archive::open(dir / "a.zip");
    ASSERT_TRUE(archive) << archive.error().chain();
    auto contents = archive->read_entry(0);
    ASSERT_TRUE(contents) << contents.error().chain();
    EXPECT_EQ(*contents, expected);
}

}  // namespace
}  // namespace vantrel::zip
