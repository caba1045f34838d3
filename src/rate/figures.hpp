// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tevu::rate {

// A step's figures, as the manual page defines them.
struct StepFigures {
    std::uint32_t copies = 0;
    std::uint64_t slowest = 0;  // the largest copy figure, microseconds
    std::uint64_t median =
        0;  // the middle one; of an even count, the mean of the two middle ones, rounded down
    std::uint64_t fastest = 0;  // the smallest
    double throughput =
        0;  // copies x baseline / slowest: the step's work as a multiple of one copy's
    double sharePercent = 0;   // throughput / copies x 100
    double spreadPercent = 0;  // (slowest - fastest) / median x 100
};

// The figures of a step whose copies took `figures` microseconds, against
// the baseline's median `baseline`. A slowest or median figure of 0 counts
// as 1 microsecond.
StepFigures stepFigures(std::uint64_t baseline, std::vector<std::uint64_t> figures);

// The single copy's repeated runs: their median, which every step's figures
// rest on, how far they spread, and which run is the median one (the lower
// middle run of an even count).
struct BaselineFigures {
    std::uint64_t median = 0;
    double spreadPercent = 0;  // (slowest - fastest) / median x 100
    std::size_t medianRun = 0;
};

BaselineFigures baselineFigures(const std::vector<std::uint64_t>& runs);

// How often the single copy runs alone before a run's `loadedSteps` steps of
// more than one copy: three times, so that their figures rest on a median
// that one slow run does not move, before two such steps or more (a sweep to
// three copies or more); twice before one (a run without --sweep), so that
// the run takes at most 1.5 times as long as with one run; once before none,
// as tevu runs it, since no figure rests on it but its own. Each run beyond
// the first costs one battery, and a run's steps of copies pay for it.
constexpr std::size_t baselineRunsFor(std::size_t loadedSteps)
{
    return loadedSteps >= 2 ? 3 : loadedSteps + 1;
}

// How far apart figures of the same work may lie on a quiet machine: copies
// on several CPUs, and batteries one after another, differ by up to this,
// while two runs of the single copy can happen to agree far closer. The
// baseline's spread counts as at least this wherever a figure is judged by
// it.
constexpr double quietSpreadPercent = 2.0;

// The copies (indices into `figures`) slower than the step's `median` by
// more than `baselineSpreadPercent` (and quietSpreadPercent), in their order.
std::vector<std::size_t> slowCopies(const std::vector<std::uint64_t>& figures, std::uint64_t median,
                                    double baselineSpreadPercent);

// The index of the largest of `figures` (the first of equals); 0 for none.
std::size_t slowestCopy(const std::vector<std::uint64_t>& figures);

// `figure` as a multiple of `median` (a median of 0 counts as 1).
double ratioTo(std::uint64_t figure, std::uint64_t median);

}  // namespace tevu::rate
