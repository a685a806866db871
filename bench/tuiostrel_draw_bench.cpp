// tuiostrel's drawing of a full 27x132 screen: the time of one frame (render_screen into a fresh
// buffer, then the cells that changed as escape sequences), and, in the same run, the bytes the
// terminal gets when one field changes (encode_frame_diff) against the whole screen drawn again
// (encode_full_frame, the baseline). Goal: the difference is at most 0.3x the full frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/app.h"
#include "api/screen/render_screen.h"
#include "runtime/channel.h"
#include "summary.h"
#include "term/buffer.h"
#include "term/frame_diff.h"

using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr std::uint16_t kWidth = 132;
constexpr std::uint16_t kHeight = 27;
constexpr int kFrames = 2000;
constexpr double kGoal = 0.3;

// A busy screen: a title, 20 rows of labels in several attributes, a field after each label, a
// key legend and a message line.
json busy_screen() {
    const char* attributes[] = {"20", "22", "24", "28", "2C", "30", "32", "34", "38", "3A"};
    json output = json::array({{{"dta", "CUSTOMER MAINTENANCE - FULL SCREEN OF FIELDS"}, {"atr", "22"}, {"col", 40}, {"lin", 1}}});
    json input = json::array();
    for (int row = 3; row < 23; ++row) {
        for (int column : {2, 68}) {
            std::string label = "Label " + std::to_string(row) + (column == 2 ? "A" : "B") + " ..........";
            output.push_back({{"dta", label}, {"atr", attributes[row % 10]}, {"col", column}, {"lin", row}});
            std::string id = "F" + std::to_string(row) + (column == 2 ? "A" : "B");
            input.push_back({{"id", id}, {"dta", "value of " + id}, {"ffw", "0000"}, {"atr", "24"},
                             {"col", column + 22}, {"lin", row}, {"len", 40}});
        }
    }
    json keys = json::array();
    for (int n = 1; n <= 12; ++n)
        keys.push_back({{"id", "F" + std::to_string(n)}, {"text", "Action"}, {"col", 2 + (n - 1) * 11}, {"lin", 24}, {"len", 9}});
    return {{"width", kWidth - 1}, {"height", kHeight - 1}, {"errLin", kHeight - 1}, {"focus", 1},
            {"output", output}, {"input", input}, {"keys", keys},
            {"settings", {{"showOptionSeparator", "="}}},
            {"message", json::array({{{"text", "Enter the customer's details and press Enter"}}})}};
}

tuiostrel::term::Buffer draw(tuiostrel::App& app) {
    tuiostrel::term::Buffer frame(kWidth, kHeight);
    if (!tuiostrel::render_screen(app, frame)) std::abort();
    return frame;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    auto [sender, receiver] = vantrel::rt::unbounded_channel<tuiostrel::AppMessage>();
    tuiostrel::App app{.reply = busy_screen(), .sender = std::move(sender), .receiver = std::move(receiver)};
    tuiostrel::term::Buffer previous = draw(app);  // the first frame loads the fields

    // The steady state: every tick draws the whole screen and writes what changed.
    std::vector<double> render_us, diff_us;
    std::size_t written = 0;
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = Clock::now();
        tuiostrel::term::Buffer next = draw(app);
        auto t1 = Clock::now();
        written += tuiostrel::term::encode_frame_diff(previous, next).size();
        auto t2 = Clock::now();
        render_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        diff_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        previous = std::move(next);
    }

    // One field changes: its text is typed over.
    tuiostrel::term::Buffer before = draw(app);
    app.fields[5].text = "typed over by the user";
    tuiostrel::term::Buffer after = draw(app);
    std::size_t diff_bytes = tuiostrel::term::encode_frame_diff(before, after).size();
    std::size_t full_bytes = tuiostrel::term::encode_full_frame(after).size();
    double ratio = static_cast<double>(diff_bytes) / static_cast<double>(full_bytes);

    std::printf("tuiostrel drawing, %ux%u screen, %zu text runs, %zu fields, %d frames\n", kHeight, kWidth,
                app.reply["output"].size(), app.fields.size(), kFrames);
    std::printf("  frame: render_screen median %.1f us, encode_frame_diff (nothing changed) median %.1f us, %zu bytes written\n",
                median(render_us), median(diff_us), written);
    std::printf("  one field changed: encode_frame_diff %zu bytes, encode_full_frame %zu bytes, ratio %.4f (goal <= %.1f): %s\n",
                diff_bytes, full_bytes, ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    vantrel::bench::Samples diff, full;
    diff.add(static_cast<double>(diff_bytes));
    full.add(static_cast<double>(full_bytes));
    vantrel::bench::print_summary("tuiostrel bytes for one changed field, diff vs full frame", diff, full, 0);
    return ratio <= kGoal ? 0 : 1;
}
