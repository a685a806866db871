// What the benchmarks share: rounds in which the sides take turns, the values a measure took
// over the rounds, their median and spread, and the one summary line per measure that
// bench/run gathers into its table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::bench {

// Runs `measure(side)` once for each of `sides` sides, beginning with side `round % sides`:
// over the rounds each side goes first in turn, so none always meets a machine that another
// has just warmed or loaded.
template <class Measure>
void in_turns(std::size_t sides, std::size_t round, Measure&& measure) {
    for (std::size_t k = 0; k < sides; ++k) measure((round + k) % sides);
}

class Samples {
public:
    void add(double value) { values_.push_back(value); }
    [[nodiscard]] bool empty() const { return values_.empty(); }
    [[nodiscard]] std::size_t size() const { return values_.size(); }
    [[nodiscard]] const std::vector<double>& values() const { return values_; }

    // The value below which `fraction` of the values lie (nearest rank); 0 when empty.
    [[nodiscard]] double percentile(double fraction) const;
    [[nodiscard]] double median() const { return percentile(0.5); }
    [[nodiscard]] double low() const;
    [[nodiscard]] double high() const;

private:
    std::vector<double> values_;
};

// "median (low-high)", each with `decimals` digits after the point.
std::string median_and_spread(const Samples& samples, int decimals);

// Prints the summary line of one measure on standard output: "BENCH", the measure, the
// project's median and spread, the baseline's, and the ratio of the medians (project over
// baseline), separated by tabs. The measure names its unit.
void print_summary(std::string_view measure, const Samples& project, const Samples& baseline, int decimals);

}  // namespace vantrel::bench
