// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-extended-bench: each operation of the software extended-real unit on
// random normal operands, and on x86 the same operations on the x87, so that
// the two are seen side by side. Takes Google Benchmark's flags.
//
// Every operation runs in two ways over the same table of operand pairs:
//   throughput: the results are independent, as many in flight as the
//               processor can keep;
//   latency:    each result is the next operation's first operand, so the
//               time is that of one operation after another.
// The counter ns_per_op is the wall-clock time divided by the operations;
// cycles_per_op is the same time in cycles of the clock estimated before the
// benchmarks (platform/clock_probe.hpp), where the platform tells one.
//
// On x86-64 the division also runs with each 128-by-64-bit division the unit
// has, whichever the build chose for div: soft/div-divq with the processor's
// divq, soft/div-reciprocal with the division by a reciprocal that the
// targets without a usable divide instruction run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "benchmark_flags.hpp"
#include "cycle_counters.hpp"
#include "extended/extended.hpp"
#include "platform/clock_probe.hpp"
#include "platform/fp_env.hpp"

namespace {

using tevu::extended::Extended;

constexpr std::size_t kPairs = 4096;

// Operands of either sign with a random significand (integer bit set) and an
// exponent within 2^-32..2^32 of 1, so that no chain of kPairs products or
// quotients leaves the normal range and no sum cancels to a special value.
struct OperandTable {
    std::vector<Extended> first;
    std::vector<Extended> second;
};

Extended randomNormal(std::mt19937_64& random)
{
    const std::uint64_t significand = random() | 0x8000000000000000;
    const auto exponent = static_cast<std::uint16_t>(0x3FFF - 32 + static_cast<int>(random() % 65));
    const auto sign = static_cast<std::uint16_t>((random() & 1) << 15);
    return {significand, static_cast<std::uint16_t>(sign | exponent)};
}

const OperandTable& operands()
{
    static const OperandTable table = [] {
        std::mt19937_64 random{20261222};
        OperandTable made;
        for (std::size_t i = 0; i < kPairs; ++i) {
            made.first.push_back(randomNormal(random));
            made.second.push_back(randomNormal(random));
        }
        return made;
    }();
    return table;
}

// The clock in MHz, 0 where it is not known.
double clockMHz = 0.0;

void reportPerOperation(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double operations = static_cast<double>(kPairs) * static_cast<double>(state.iterations());
    const double nanoseconds = std::chrono::duration<double, std::nano>(elapsed).count();
    state.counters["ns_per_op"] = benchmark::Counter(nanoseconds / operations);
    if (clockMHz > 0) {
        state.counters["cycles_per_op"] =
            benchmark::Counter(nanoseconds / operations * clockMHz / 1000);
    }
}

// The software unit's operations as the benchmarks call them.
struct SoftAdd {
    static Extended apply(Extended a, Extended b) { return tevu::extended::add(a, b); }
};
struct SoftSub {
    static Extended apply(Extended a, Extended b) { return tevu::extended::sub(a, b); }
};
struct SoftMul {
    static Extended apply(Extended a, Extended b) { return tevu::extended::mul(a, b); }
};
struct SoftDiv {
    static Extended apply(Extended a, Extended b) { return tevu::extended::div(a, b); }
};
#if TEVU_EXTENDED_HAVE_DIVQ
struct SoftDivDivq {
    static Extended apply(Extended a, Extended b)
    {
        return tevu::extended::detail::divWith<tevu::extended::detail::divideWideDivq>(a, b);
    }
};
struct SoftDivReciprocal {
    static Extended apply(Extended a, Extended b)
    {
        return tevu::extended::detail::divWith<tevu::extended::detail::divideWideReciprocal>(a, b);
    }
};
#endif

// The timing loops, the same for both sides: `table` gives the operand pairs
// in the side's own value type.
template <typename Operation, auto table>
void throughput(benchmark::State& state)
{
    const auto& pairs = table();
    using Value = std::decay_t<decltype(pairs.first[0])>;
    std::vector<Value> results(kPairs);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            results[i] = Operation::apply(pairs.first[i], pairs.second[i]);
        }
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    reportPerOperation(state, std::chrono::steady_clock::now() - start);
}

template <typename Operation, auto table>
void latency(benchmark::State& state)
{
    const auto& pairs = table();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto chain = pairs.first[0];
        for (std::size_t i = 0; i < kPairs; ++i) {
            chain = Operation::apply(chain, pairs.second[i]);
        }
        benchmark::DoNotOptimize(chain);
    }
    reportPerOperation(state, std::chrono::steady_clock::now() - start);
}

#if TEVU_PLATFORM_X86
// The same table as x87 reals, converted before timing: the 10-byte image is
// the first 10 bytes of a long double on x86.
struct X87Table {
    std::vector<long double> first;
    std::vector<long double> second;
};

long double toX87(Extended value)
{
    unsigned char image[sizeof(long double)] = {};
    tevu::extended::storeImage(image, value);
    long double real;
    std::memcpy(&real, image, sizeof real);
    return real;
}

const X87Table& x87Operands()
{
    static const X87Table table = [] {
        X87Table made;
        for (std::size_t i = 0; i < kPairs; ++i) {
            made.first.push_back(toX87(operands().first[i]));
            made.second.push_back(toX87(operands().second[i]));
        }
        return made;
    }();
    return table;
}

struct X87Add {
    static long double apply(long double a, long double b) { return a + b; }
};
struct X87Sub {
    static long double apply(long double a, long double b) { return a - b; }
};
struct X87Mul {
    static long double apply(long double a, long double b) { return a * b; }
};
struct X87Div {
    static long double apply(long double a, long double b) { return a / b; }
};

#endif

#if TEVU_PLATFORM_X86
// The two sides time the same work only if they compute the same results:
// every pair of the table, each operation, compared as 10-byte images.
template <typename Soft, typename X87>
bool sidesAgree(const char* name)
{
    for (std::size_t i = 0; i < kPairs; ++i) {
        unsigned char soft[10];
        tevu::extended::storeImage(soft, Soft::apply(operands().first[i], operands().second[i]));
        const long double real = X87::apply(x87Operands().first[i], x87Operands().second[i]);
        unsigned char x87[sizeof real];
        std::memcpy(x87, &real, sizeof real);
        if (std::memcmp(soft, x87, sizeof soft) != 0) {
            std::fprintf(stderr,
                         "tevu-extended-bench: %s of pair %zu differs between the software unit "
                         "and the x87\n",
                         name, i);
            return false;
        }
    }
    return true;
}
#endif

template <typename Soft, typename X87>
void registerOperation(const std::string& name)
{
    benchmark::RegisterBenchmark(("soft/" + name + "/throughput").c_str(),
                                 throughput<Soft, operands>);
#if TEVU_PLATFORM_X86
    benchmark::RegisterBenchmark(("x87/" + name + "/throughput").c_str(),
                                 throughput<X87, x87Operands>);
#endif
    benchmark::RegisterBenchmark(("soft/" + name + "/latency").c_str(), latency<Soft, operands>);
#if TEVU_PLATFORM_X86
    benchmark::RegisterBenchmark(("x87/" + name + "/latency").c_str(), latency<X87, x87Operands>);
#endif
}

template <typename Soft>
void registerSoftOnly(const std::string& name)
{
    benchmark::RegisterBenchmark(("soft/" + name + "/throughput").c_str(),
                                 throughput<Soft, operands>);
    benchmark::RegisterBenchmark(("soft/" + name + "/latency").c_str(), latency<Soft, operands>);
}

}  // namespace

#if !TEVU_PLATFORM_X86
// Without an x87 only the software side is registered; these stand in for
// the x87 operation types.
using X87Add = void;
using X87Sub = void;
using X87Mul = void;
using X87Div = void;
#endif

int main(int argc, char** argv)
{
    tevu::setupFloatingPoint();

    const bool listOnly = tevu::bench::listsOnly(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
#if TEVU_PLATFORM_X86
    if (!sidesAgree<SoftAdd, X87Add>("add") || !sidesAgree<SoftSub, X87Sub>("sub") ||
        !sidesAgree<SoftMul, X87Mul>("mul") || !sidesAgree<SoftDiv, X87Div>("div")) {
        return 1;
    }
#if TEVU_EXTENDED_HAVE_DIVQ
    if (!sidesAgree<SoftDivDivq, X87Div>("div with divq") ||
        !sidesAgree<SoftDivReciprocal, X87Div>("div by a reciprocal")) {
        return 1;
    }
#endif
#endif
    if (!listOnly) {
        clockMHz = tevu::estimateClockMHz();
        benchmark::AddCustomContext("clock_mhz", tevu::bench::clockText(clockMHz));
    }
    registerOperation<SoftAdd, X87Add>("add");
    registerOperation<SoftSub, X87Sub>("sub");
    registerOperation<SoftMul, X87Mul>("mul");
    registerOperation<SoftDiv, X87Div>("div");
#if TEVU_EXTENDED_HAVE_DIVQ
    registerSoftOnly<SoftDivDivq>("div-divq");
    registerSoftOnly<SoftDivReciprocal>("div-reciprocal");
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
