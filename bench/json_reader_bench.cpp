// The strict JSON reader on one long line against the same values one per line, and
// against nlohmann's own parser on the same one-line text. The reader gives every value
// its line and column, so the figure to watch is that a long line costs no more than
// many short ones. Rounds alternate the three sides; medians and the spread are printed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json/node.h"
#include "summary.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kValues = 1'000'000;
constexpr int kRounds = 7;

// An array of kValues small values: numbers, strings and literals in turn.
std::string array_text(const char* separator) {
    std::string text = "[";
    text.reserve(kValues * 8);
    for (std::size_t i = 0; i < kValues; ++i) {
        if (i != 0) text += separator;
        switch (i % 4) {
            case 0: text += std::to_string(i); break;
            case 1: text += "\"v" + std::to_string(i % 1000) + "\""; break;
            case 2: text += "true"; break;
            default: text += "null"; break;
        }
    }
    text += "]";
    return text;
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double time_once(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return millis(Clock::now() - start);
}

struct Series {
    const char* name;
    std::function<void()> work;
    vantrel::bench::Samples samples{};
};

}  // namespace

int main() {
    const std::string one_line = array_text(",");
    const std::string per_line = array_text(",\n");
    auto strict = [](const std::string& text) {
        auto parsed = vantrel::json::parse(text);
        if (!parsed || parsed->elements().size() != kValues) std::abort();
    };
    std::vector<Series> series;
    series.push_back({"strict reader, one line", [&] { strict(one_line); }});
    series.push_back({"strict reader, one value per line", [&] { strict(per_line); }});
    series.push_back({"nlohmann::json::parse, one line", [&] {
                          auto value = nlohmann::json::parse(one_line);
                          if (value.size() != kValues) std::abort();
                      }});
    for (int round = 0; round < kRounds; ++round)
        vantrel::bench::in_turns(series.size(), static_cast<std::size_t>(round), [&](std::size_t k) {
            series[k].samples.add(time_once(series[k].work));
        });

    std::printf("JSON reader, %zu values (%zu bytes on one line), median of %d alternating rounds\n", kValues,
                one_line.size(), kRounds);
    for (const auto& s : series)
        std::printf("  %-36s %s ms\n", s.name, vantrel::bench::median_and_spread(s.samples, 1).c_str());
    std::printf("  one line / one per line: %.2fx (goal <= 1.2x)\n", series[0].samples.median() / series[1].samples.median());
    std::printf("  one line / nlohmann:     %.2fx (goal <= 2x)\n", series[0].samples.median() / series[2].samples.median());
    vantrel::bench::print_summary("JSON reader ms, one line vs one value per line", series[0].samples,
                                  series[1].samples, 1);
    vantrel::bench::print_summary("JSON reader ms, strict reader vs nlohmann, one line", series[0].samples,
                                  series[2].samples, 1);
    return 0;
}
