// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/figures.hpp"

#include <algorithm>
#include <numeric>

namespace tevu::rate {

namespace {

// The mean of the two middle figures of sorted `figures` (the middle one of
// an odd count), without the overflow of their sum.
std::uint64_t middleOf(const std::vector<std::uint64_t>& sorted)
{
    // `sorted` must not be empty; both callers return early in that case. Four figures use indices
    // 2 and 1, five use index 2 twice; middles 10 and 13 give 11.
    const std::size_t count = sorted.size();
    const std::uint64_t upper = sorted[count / 2];
    const std::uint64_t lower = sorted[(count - 1) / 2];
    return lower + (upper - lower) / 2;
}

// `slowest` must not be below `fastest`, or the unsigned difference would wrap; the callers take
// both from the ends of a sorted vector.
double spreadOf(std::uint64_t slowest, std::uint64_t fastest, std::uint64_t median)
{
    return static_cast<double>(slowest - fastest) /
           static_cast<double>(std::max<std::uint64_t>(median, 1)) * 100.0;
}

}  // namespace

// `figures` is a copy, so sorting it leaves the caller's order alone, which the indices of
// slowCopies and slowestCopy refer to.
StepFigures stepFigures(std::uint64_t baseline, std::vector<std::uint64_t> figures)
{
    StepFigures step;
    if (figures.empty()) {
        return step;
    }
    std::sort(figures.begin(), figures.end());
    const std::size_t count = figures.size();
    step.copies = static_cast<std::uint32_t>(count);
    step.fastest = figures.front();
    step.slowest = figures.back();
    step.median = middleOf(figures);
    const double slowest = static_cast<double>(std::max<std::uint64_t>(step.slowest, 1));
    // With baseline 1000 and figures 1000 and 1250, throughput is 2 x 1000 / 1250 = 1.6 and the
    // share 80 percent.
    step.throughput = static_cast<double>(count) * static_cast<double>(baseline) / slowest;
    step.sharePercent = step.throughput / static_cast<double>(count) * 100.0;
    step.spreadPercent = spreadOf(step.slowest, step.fastest, step.median);
    return step;
}

BaselineFigures baselineFigures(const std::vector<std::uint64_t>& runs)
{
    BaselineFigures baseline;
    if (runs.empty()) {
        return baseline;
    }
    // Indices are sorted instead of the figures, so that medianRun can name a position in `runs`.
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Equal figures keep their order of running, so that the median run is
    // the earlier of two equal ones.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return runs[a] < runs[b]; });
    std::vector<std::uint64_t> sorted;
    sorted.reserve(runs.size());
    for (const std::size_t index : order) {
        sorted.push_back(runs[index]);
    }
    baseline.median = middleOf(sorted);
    baseline.spreadPercent = spreadOf(sorted.back(), sorted.front(), baseline.median);
    // Runs {30, 10, 20, 10} sort to order 1, 3, 2, 0: medianRun is 3, whose figure is 10, while
    // the median is 15. The two can differ for an even count.
    baseline.medianRun = order[(runs.size() - 1) / 2];
    return baseline;
}

double ratioTo(std::uint64_t figure, std::uint64_t median)
{
    return static_cast<double>(figure) / static_cast<double>(std::max<std::uint64_t>(median, 1));
}

std::vector<std::size_t> slowCopies(const std::vector<std::uint64_t>& figures, std::uint64_t median,
                                    double baselineSpreadPercent)
{
    // A baseline spread of 0.5 is raised to 2, a limit of 1.02: against a median of 1000, 1010
    // passes and 1030 is slow. A spread of 5 makes the limit 1.05.
    const double limit = 1.0 + std::max(baselineSpreadPercent, quietSpreadPercent) / 100.0;
    std::vector<std::size_t> slow;
    for (std::size_t index = 0; index < figures.size(); ++index) {
        if (ratioTo(figures[index], median) > limit) {
            slow.push_back(index);
        }
    }
    return slow;
}

std::size_t slowestCopy(const std::vector<std::uint64_t>& figures)
{
    const auto slowest = std::max_element(figures.begin(), figures.end());
    return slowest == figures.end() ? 0 : static_cast<std::size_t>(slowest - figures.begin());
}

}  // namespace tevu::rate
