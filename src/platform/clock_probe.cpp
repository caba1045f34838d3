// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/clock_probe.hpp"

#include "platform/barriers.hpp"
#include "platform/clock.hpp"

namespace tevu {

namespace {

// 2^22 additions a timing: over a millisecond on a core of 3 GHz, so that the
// clock's microseconds resolve the figure to about a thousandth.
constexpr std::uint64_t blocksPerTiming = (std::uint64_t{1} << 22) / clock_probe::addsPerBlock;
constexpr int timings = 5;

// One addition of the chain. The register barrier after it keeps the compiler
// from joining it to the next one (sum + 2 * step) or from computing the
// chain's end in one multiplication.
inline void addStep(std::uint32_t& sum, std::uint32_t step)
{
    sum += step;
    keepInRegister(sum);
}

inline void addEight(std::uint32_t& sum, std::uint32_t step)
{
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
    addStep(sum, step);
}

}  // namespace

double clockMHzFrom(std::uint64_t adds, std::uint64_t microseconds)
{
    if (microseconds == 0) {
        return 0.0;
    }
    return static_cast<double>(adds) / static_cast<double>(microseconds);
}

namespace clock_probe {

std::uint32_t runChain(std::uint64_t blocks)
{
    std::uint32_t sum = 0;
    // The step is one, but the compiler cannot know it.
    std::uint32_t step = 1;
    keepInRegister(step);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        static_assert(addsPerBlock == 32, "a block is four runs of eight additions");
        addEight(sum, step);
        addEight(sum, step);
        addEight(sum, step);
        addEight(sum, step);
    }
    // The sum leaves for code the compiler cannot see, so the chain that
    // made it is never dropped.
    escape(&sum);
    return sum;
}

double bestClockMHz(MicrosecondClock now, Chain chain, std::uint64_t blocks, int trials)
{
    double best = 0.0;
    for (int trial = 0; trial < trials; ++trial) {
        const std::uint64_t start = now();
        chain(blocks);
        const std::uint64_t end = now();
        const double mhz = clockMHzFrom(blocks * addsPerBlock, end - start);
        if (mhz > best) {
            best = mhz;
        }
    }
    return best;
}

std::uint64_t monotonicMicroseconds()
{
    TimeRecord record{};
    readClock(record);
    return std::uint64_t{record.seconds} * 1000000u +
           static_cast<std::uint64_t>(std::int64_t{record.microseconds});
}

}  // namespace clock_probe

double estimateClockMHz()
{
#if defined(TEVU_PLATFORM_WASM)
    // The engine translates the chain as it sees fit and may join its
    // additions, so its time tells no clock.
    return 0.0;
#else
    return clock_probe::bestClockMHz(clock_probe::monotonicMicroseconds, clock_probe::runChain,
                                     blocksPerTiming, timings);
#endif
}

}  // namespace tevu
