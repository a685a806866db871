/*
 * Reduces a measure's values to a median with its lowest and highest, working from the stored
 * samples on each call, and formats both sides of a summary line through the same text function.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

namespace vantrel::bench {

double Samples::percentile(double fraction) const {
    if (values_.empty()) return 0;
    auto sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    // Ten values at 0.5 give rank 5, the lower of the two middle ones, with no averaging; the
    // clamp lifts rank 0, from a fraction of 0, to 1.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double Samples::low() const { return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end()); }

double Samples::high() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

std::string median_and_spread(const Samples& samples, int decimals) {
    return fmt::format("{:.{}f} ({:.{}f}-{:.{}f})", samples.median(), decimals, samples.low(), decimals,
                       samples.high(), decimals);
}

void print_summary(std::string_view measure, const Samples& project, const Samples& baseline, int decimals) {
    // A baseline median of zero, as from empty samples, prints ratio 0.00 instead of dividing by
    // it.
    const double ratio = baseline.median() != 0 ? project.median() / baseline.median() : 0;
    std::fputs(fmt::format("BENCH\t{}\t{}\t{}\t{:.2f}\n", measure, median_and_spread(project, decimals),
                           median_and_spread(baseline, decimals), ratio)
                   .c_str(),
               stdout);
    std::fflush(stdout);
}

}  // namespace vantrel::bench
