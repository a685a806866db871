// Lines and columns of byte offsets, and the promise that makes a parse linear: a position
// looks only at the bytes up to its offset, never at the rest of the text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/text_positions.h"

namespace vantrel::json::detail {
namespace {

TEST(TextPositions, LinesAndColumnsForGrowingAndShrinkingOffsets) {
    const std::string_view text = "ab\ncd\n\nefg";
    struct Case {
        std::size_t offset;
        std::uint32_t line;
        std::uint32_t column;
    };
    const Case cases[] = {
        {0, 1, 0}, {2, 1, 2}, {3, 2, 0}, {5, 2, 2}, {6, 3, 0},  // growing
        {7, 4, 0}, {10, 4, 3}, {99, 4, 3},                      // clamped to the end
        {4, 2, 1}, {1, 1, 1}, {8, 4, 1},                        // back, then forward again
    };
    TextPositions positions(text);
    for (const auto& c : cases) {
        const Position p = positions.after(c.offset);
        EXPECT_EQ(p.line, c.line) << "offset " << c.offset;
        EXPECT_EQ(p.column, c.column) << "offset " << c.offset;
    }
}

// A text whose second half lies on a page that cannot be read: asking for places in the
// first half must never touch it (a search to the end of the text would, on every value,
// and makes parsing one long line quadratic).
TEST(TextPositions, NeverReadsPastTheOffset) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* memory = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* bytes = static_cast<char*>(memory);
    std::memset(bytes, 'x', page);
    bytes[10] = '\n';
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_NONE), 0);

    TextPositions positions(std::string_view(bytes, 2 * page));
    for (std::size_t offset = 0; offset <= page; offset += 97) positions.after(offset);
    const Position last = positions.after(page);
    EXPECT_EQ(last.line, 2u);
    EXPECT_EQ(last.column, page - 11);
    ::munmap(memory, 2 * page);
}

}  // namespace
}  // namespace vantrel::json::detail
