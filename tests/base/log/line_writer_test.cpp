// The line writer behind threaded log output: every line is written, each thread's in the
// order it appended them, by the writer thread itself, by a flush, or by the stop.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/log/line_writer.h"

namespace vantrel::log {
namespace {

// A file the writer writes to, read back whole.
class Output {
public:
    // The temporary file vanishes when closed. Tests declare the Output before the LineWriter, so
    // the writer is destroyed first and its descriptor is still open at that time.
    Output() : file_(std::tmpfile(), &std::fclose) {}
    int fd() const { return ::fileno(file_.get()); }
    std::string text() const {
        std::string out;
        char buffer[65536];
        for (off_t at = 0;;) {
            // Reads at an offset of its own and leaves the file position alone, so the text can be
            // polled while the writer is still writing through the same descriptor.
            const ssize_t n = ::pread(fd(), buffer, sizeof buffer, at);
            if (n <= 0) return out;
            out.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// A tail without its line feed is kept and marked, so it is not silently dropped.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line feed>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every thread's lines, "<thread> <n> <padding>", must all be there, each thread's in order.
void expect_every_line_in_order(const std::string& text, int threads, int lines) {
    // Holds the number expected next from each thread, starting at 0 for one not seen yet. After
    // "2 0" the line "2 2" fails because 1 was due. Lines lost at the end leave no gap, so the
    // final counts are needed to catch them.
    std::map<int, int> next;
    for (const auto& line : lines_of(text)) {
        int thread = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &thread, &n), 2) << line.substr(0, 80);
        ASSERT_EQ(n, next[thread]) << "thread " << thread << " out of order";
        ++next[thread];
    }
    ASSERT_EQ(next.size(), static_cast<std::size_t>(threads));
    for (auto [thread, count] : next) EXPECT_EQ(count, lines) << "thread " << thread;
}

struct LoadCase {
    const char* name;
    int threads;
    int lines;
    std::size_t padding;  // long lines fill a thread's buffer past its bound
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LineWriterLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LineWriterLoad, WritesEveryLineOfEveryThreadInItsOrder) {
    const auto& c = GetParam();
    Output output;
    LineWriter writer(output.fd());
    const std::string padding(c.padding, 'x');
    std::vector<std::thread> threads;
    // The number t is captured by value because the loop changes it while threads run. The rest is
    // captured by reference and outlives the threads, which are joined below.
    for (int t = 0; t < c.threads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < c.lines; ++n)
                writer.append([&](std::string& out) { out += fmt::format("{} {} {}", t, n, padding); });
        });
    for (auto& thread : threads) thread.join();
    // The threads have ended: their last lines are still written.
    writer.flush();
    expect_every_line_in_order(output.text(), c.threads, c.lines);
}

// In the second load each thread writes 64 lines of a sixteenth of the bound, about four times
// what the bound allows.
INSTANTIATE_TEST_SUITE_P(Loads, LineWriterLoad,
                         ::testing::Values(LoadCase{"ManyShortLines", 8, 20000, 10},
                                         LoadCase{"PastTheThreadBound", 4, 64, LineWriter::kThreadBound / 16}),
                         [](const auto& info) { return info.param.name; });

TEST(LineWriter, WritesWithoutAFlush) {
    Output output;
    LineWriter writer(output.fd());
    writer.append([](std::string& out) { out += "0 0"; });
    // Nothing here asks for a flush, so only the writer thread can produce the line. The deadline
    // turns a writer that never wakes into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (output.text().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(output.text(), "0 0\n");
}

TEST(LineWriter, StopWritesWhatIsLeftAndLaterLinesAtOnce) {
    Output output;
    LineWriter writer(output.fd());
    for (int n = 0; n < 1000; ++n) writer.append([&](std::string& out) { out += fmt::format("0 {}", n); });
    writer.stop();
    expect_every_line_in_order(output.text(), 1, 1000);
    // The file is checked right after this append with no flush between, so the line must be
    // written before append returns.
    writer.append([](std::string& out) { out += "0 1000"; });
    expect_every_line_in_order(output.text(), 1, 1001);
    writer.stop();
}

}  // namespace
}  // namespace vantrel::log
