// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu-access-bench: the integer kernels' rows with each way of handing an
// element from its load to its operation, side by side on one machine.
//
//   kernel     the battery's own row, as tevu and tevu-bench run it;
//   plain      a volatile load and nothing else: the compiler chooses how the
//              loaded value reaches its operation, and may fuse the load, the
//              operation and the store into one read-modify-write instruction;
//   own-width  the value handed over in a register at the element's own
//              width, so that a narrow element's upper bits are unknown to
//              the compiler after the hand-over.
//
// A processor that penalises one instruction form on the elements' chains
// (a load that widens one way, then a separate extension) shows here as one
// form slower than another for the same listed work. Every form does the
// same accesses and computes the same values, which the program checks on
// one row of each before it times anything. Takes Google Benchmark's flags.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/access.hpp"
#include "kernels/arith.hpp"
#include "kernels/shift.hpp"
#include "kernels/slots.hpp"
#include "platform/barriers.hpp"

namespace tevu::bench {

namespace {

// The battery's own loads.
struct KernelLoad {
    template <typename Elem>
    static Elem load(const Elem* array, std::uint32_t index)
    {
        return loadElem(array, index);
    }
};

struct PlainLoad {
    template <typename Elem>
    static Elem load(const Elem* array, std::uint32_t index)
    {
        return *static_cast<const volatile Elem*>(array + index);
    }
};

struct OwnWidthLoad {
    template <typename Elem>
    static Elem load(const Elem* array, std::uint32_t index)
    {
        Elem value = *static_cast<const volatile Elem*>(array + index);
        keepInRegister(value);
        return value;
    }
};

// The kernel's rows with the load as a parameter. The steps are the
// battery's: the same operations, in the same order, through the same store.
template <typename Load, typename Elem>
[[gnu::always_inline]] inline void arithRowWith(Elem* array, std::uint32_t frontIndex)
{
    const std::uint32_t backIndex = lastIndex - frontIndex;
    forEachArithCounter<std::uint32_t>([=](std::uint32_t j, std::uint32_t divisor) {
        storeElem(array, frontIndex, arithAdd(Load::load(array, frontIndex), j));
        storeElem(array, backIndex, arithSub(Load::load(array, backIndex), j));
        storeElem(array, frontIndex, arithMul(Load::load(array, frontIndex), j));
        storeElem(array, backIndex, arithDiv(Load::load(array, backIndex), divisor));
    });
}

template <typename Load, typename Elem>
[[gnu::always_inline]] inline void shiftRowWith(Elem* array, std::uint32_t frontIndex)
{
    const std::uint32_t backIndex = lastIndex - frontIndex;
#pragma GCC unroll 8
    for (std::uint32_t distance = 0; distance < std::uint32_t{sizeof(Elem)}; ++distance) {
        storeElem(array, frontIndex, shiftRight(Load::load(array, frontIndex), distance));
        storeElem(array, backIndex, shiftLeft(Load::load(array, backIndex), distance));
    }
}

enum class Row { arith, shift };
enum class Form { kernel, plain, ownWidth };

// One row of `row` on the element pair at frontIndex, in `form`. Out of
// line, one function per combination, so that a profiler or a disassembler
// finds each form's loop on its own.
template <Row R, Form F, typename Elem>
[[gnu::noinline]] void runRow(Elem* array, std::uint32_t frontIndex)
{
    if constexpr (F == Form::kernel) {
        if constexpr (R == Row::arith) {
            arithRow(array, frontIndex);
        } else {
            shiftRow(array, frontIndex);
        }
    } else {
        using Load = std::conditional_t<F == Form::plain, PlainLoad, OwnWidthLoad>;
        if constexpr (R == Row::arith) {
            arithRowWith<Load>(array, frontIndex);
        } else {
            shiftRowWith<Load>(array, frontIndex);
        }
    }
}

// The rows' elements: the kernel's first and last 10000 of a test array's
// 500000, each pair zero when its row begins. The shift rows keep zero as
// zero; the arithmetic rows' elements are set back to zero between passes.
template <typename Elem>
class RowArray {
public:
    Elem* data() { return elements_.data(); }
    Elem& operator[](std::uint32_t index) { return elements_[index]; }

    void clearUsedElements()
    {
        std::memset(elements_.data(), 0, rowCount * sizeof(Elem));
        std::memset(elements_.data() + (testArrayLength - rowCount), 0, rowCount * sizeof(Elem));
    }

    bool sameBytes(const RowArray& other) const
    {
        return std::memcmp(elements_.data(), other.elements_.data(),
                           testArrayLength * sizeof(Elem)) == 0;
    }

private:
    std::vector<Elem> elements_ = std::vector<Elem>(testArrayLength);
};

// A pass of all 10000 rows, as the kernel makes them; the zeroing of the
// 20000 elements it uses (a few microseconds) is inside the timed loop, the
// test array's allocation is not.
template <Row R, Form F, typename Elem>
void benchmarkRows(benchmark::State& state)
{
    RowArray<Elem> rows;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop variable.
    for (auto _ : state) {
        rows.clearUsedElements();
        for (std::uint32_t frontIndex = 0; frontIndex < rowCount; ++frontIndex) {
            runRow<R, F>(rows.data(), frontIndex);
        }
        escape(rows.data());
    }
}

// Every form leaves the row's elements as the kernel's row does, on a row
// whose elements do not start at zero, so that a form that drops or
// reorders a step cannot pass by leaving zero as zero.
template <Row R, Form F, typename Elem>
bool formAgreesWithKernel(const char* name)
{
    RowArray<Elem> kernelRows;
    RowArray<Elem> formRows;
    constexpr std::uint32_t frontIndex = 7;
    for (RowArray<Elem>* rows : {&kernelRows, &formRows}) {
        (*rows)[frontIndex] = static_cast<Elem>(-1234);
        (*rows)[lastIndex - frontIndex] = static_cast<Elem>(-5678);
    }
    runRow<R, Form::kernel>(kernelRows.data(), frontIndex);
    runRow<R, F>(formRows.data(), frontIndex);
    if (!kernelRows.sameBytes(formRows)) {
        std::fprintf(stderr, "tevu-access-bench: %s leaves other values than the kernel's row\n",
                     name);
        return false;
    }
    return true;
}

struct Benchmark {
    const char* name;
    void (*run)(benchmark::State&);
    bool (*agrees)(const char*);
};

template <Row R, typename Elem, Form F>
constexpr Benchmark entry(const char* name)
{
    return {name, benchmarkRows<R, F, Elem>, formAgreesWithKernel<R, F, Elem>};
}

// Rows in battery order, and each row's forms together.
const Benchmark benchmarks[] = {
    entry<Row::shift, std::int16_t, Form::kernel>("shift/int16/kernel"),
    entry<Row::shift, std::int16_t, Form::plain>("shift/int16/plain"),
    entry<Row::shift, std::int16_t, Form::ownWidth>("shift/int16/own-width"),
    entry<Row::shift, std::int32_t, Form::kernel>("shift/int32/kernel"),
    entry<Row::shift, std::int32_t, Form::plain>("shift/int32/plain"),
    entry<Row::shift, std::int32_t, Form::ownWidth>("shift/int32/own-width"),
    entry<Row::shift, std::int64_t, Form::kernel>("shift/int64/kernel"),
    entry<Row::shift, std::int64_t, Form::plain>("shift/int64/plain"),
    entry<Row::shift, std::int64_t, Form::ownWidth>("shift/int64/own-width"),
    entry<Row::arith, std::int16_t, Form::kernel>("arith/int16/kernel"),
    entry<Row::arith, std::int16_t, Form::plain>("arith/int16/plain"),
    entry<Row::arith, std::int16_t, Form::ownWidth>("arith/int16/own-width"),
    entry<Row::arith, std::int32_t, Form::kernel>("arith/int32/kernel"),
    entry<Row::arith, std::int32_t, Form::plain>("arith/int32/plain"),
    entry<Row::arith, std::int32_t, Form::ownWidth>("arith/int32/own-width"),
    entry<Row::arith, std::int64_t, Form::kernel>("arith/int64/kernel"),
    entry<Row::arith, std::int64_t, Form::plain>("arith/int64/plain"),
    entry<Row::arith, std::int64_t, Form::ownWidth>("arith/int64/own-width"),
};

}  // namespace

}  // namespace tevu::bench

int main(int argc, char** argv)
{
    using namespace tevu::bench;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    for (const Benchmark& b : benchmarks) {
        if (!b.agrees(b.name)) {
            return 1;
        }
    }
    for (const Benchmark& b : benchmarks) {
        benchmark::RegisterBenchmark(b.name, b.run)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
