// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "primitive_probes.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernels/access.hpp"
#include "kernels/arith.hpp"
#include "kernels/shift.hpp"
#include "kernels/slots.hpp"
#include "platform/barriers.hpp"
#include "platform/heap.hpp"

namespace tevu::bench {

namespace {

// Each probe's loop body repeats its primitive this many times.
constexpr std::uint64_t perBlock = 8;

template <Slot S>
using Value = decltype(loadElem(std::declval<const SlotElem<S>*>(), 0u));

template <Slot S>
using Counter = typename ArithCounter<SlotElem<S>>::type;

// An integer result goes on in a register in the form its next operation
// takes, as loadElem hands an element over, so that the compiler can neither
// join two operations nor drop one; the compiler never reassociates
// floating-point operations, so a real needs nothing.
template <typename V>
inline void keepValue(V& value)
{
    if constexpr (std::is_integral_v<V> && sizeof(V) < sizeof(int) && signExtendingNarrowLoads) {
        value = keepPromotedInRegister(value);
    } else if constexpr (std::is_integral_v<V>) {
        keepInRegister(value);
    }
}

// The operands: -2 is the kind of value the back element holds (the
// unsigned division's dividend is then large, as there), and one for the
// counter keeps every chain in the normal range of the reals.
template <Slot S>
Value<S> startValue()
{
    if constexpr (S == Slot::ext80) {
        return ext80FromCounter(Counter<S>{3});
    } else {
        return static_cast<Value<S>>(-2);
    }
}

template <Slot S>
Counter<S> counterOne()
{
    if constexpr (std::is_integral_v<Counter<S>>) {
        Counter<S> one{1};
        keepInRegister(one);
        return one;
    } else {
        // A real counter (the x87's) is read once from a volatile location:
        // a multiplication or division by a known one would be dropped.
        static volatile Counter<S> one{1};
        return one;
    }
}

template <Slot S, Operation O>
[[gnu::always_inline]] inline Value<S> apply(Value<S> value, Counter<S> operand)
{
    if constexpr (O == Operation::add) {
        return arithAdd(value, operand);
    } else if constexpr (O == Operation::sub) {
        return arithSub(value, operand);
    } else if constexpr (O == Operation::mul) {
        return arithMul(value, operand);
    } else if constexpr (O == Operation::div) {
        return arithDiv(value, operand);
    } else if constexpr (O == Operation::shiftRight) {
        return shiftRight(value, operand);
    } else {
        return shiftLeft(value, operand);
    }
}

// The probes. Each runs `blocks` blocks of perBlock primitives.

// The division's time depends on its operands, so it is timed on the back
// element's: each dividend is the previous quotient less the counter j, each
// divisor j + 1, with j = 0, 2, ..., 9998 over and over. The subtraction's
// own latency (or throughput) is taken off afterwards.
template <Slot S>
[[gnu::always_inline]] inline Value<S> backStep(Value<S> value, std::uint32_t j)
{
    using C = Counter<S>;
    return arithDiv(arithSub(value, static_cast<C>(j)), static_cast<C>(j + 1));
}

inline std::uint32_t nextCounter(std::uint32_t j) { return j >= arithLastCounter - 1 ? 0 : j + 2; }

template <Slot S>
[[gnu::noinline]] void backLatencyProbe(std::uint64_t blocks)
{
    Value<S> value = startValue<S>();
    std::uint32_t j = 0;
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint64_t i = 0; i < perBlock; ++i) {
            value = backStep<S>(value, j);
            keepValue(value);
            j = nextCounter(j);
        }
    }
    escape(&value);
}

template <Slot S>
[[gnu::noinline]] void backThroughputProbe(std::uint64_t blocks)
{
    Value<S> values[perBlock];
    std::fill(std::begin(values), std::end(values), startValue<S>());
    std::uint32_t j = 0;
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (auto& value : values) {
            value = backStep<S>(value, j);
            keepValue(value);
        }
        j = nextCounter(j);
    }
    escape(values);
}

template <Slot S, Operation O>
[[gnu::noinline]] void latencyProbe(std::uint64_t blocks)
{
    Value<S> value = startValue<S>();
    const Counter<S> operand = counterOne<S>();
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint64_t i = 0; i < perBlock; ++i) {
            value = apply<S, O>(value, operand);
            keepValue(value);
        }
    }
    escape(&value);
}

template <Slot S, Operation O>
[[gnu::noinline]] void throughputProbe(std::uint64_t blocks)
{
    Value<S> values[perBlock];
    std::fill(std::begin(values), std::end(values), startValue<S>());
    const Counter<S> operand = counterOne<S>();
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (auto& value : values) {
            value = apply<S, O>(value, operand);
            keepValue(value);
        }
    }
    escape(values);
}

// A small array of the slot's elements, zero as a fresh test array is.
template <Slot S>
SlotElem<S>* probeArray()
{
    alignas(64) static SlotElem<S> elements[perBlock]{};
    return elements;
}

// Each element's read-modify-write with an addition, one after another at
// the same place, as the arith kernel's; the addition's latency is taken off
// afterwards. A bare load and store would be bound by the store's throughput
// where the processor forwards the stored value in no time at all.
template <Slot S>
[[gnu::noinline]] void forwardingProbe(std::uint64_t blocks)
{
    SlotElem<S>* array = probeArray<S>();
    const Counter<S> operand = counterOne<S>();
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint64_t i = 0; i < perBlock; ++i) {
            storeElem(array, 0, arithAdd(loadElem(array, 0), operand));
        }
    }
}

template <Slot S>
[[gnu::noinline]] void loadProbe(std::uint64_t blocks)
{
    const SlotElem<S>* array = probeArray<S>();
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint32_t i = 0; i < perBlock; ++i) {
            loadElem(array, i);
        }
    }
}

template <Slot S>
[[gnu::noinline]] void storeProbe(std::uint64_t blocks)
{
    SlotElem<S>* array = probeArray<S>();
    const Value<S> zero = loadElem(array, 0);
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint32_t i = 0; i < perBlock; ++i) {
            storeElem(array, i, zero);
        }
    }
}

void pairProbe(std::uint64_t blocks, std::uint32_t count, std::uint32_t size)
{
    for (std::uint64_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 8
        for (std::uint64_t i = 0; i < perBlock; ++i) {
            heapRelease(heapAlloc(count, size));
        }
    }
}

// Microseconds of one run of `blocks` blocks.
template <typename Probe>
double microseconds(Probe& probe, std::uint64_t blocks)
{
    const auto start = std::chrono::steady_clock::now();
    probe(blocks);
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// The probe's blocks grow until a run lasts 100 microseconds; the fastest of
// three runs of that length gives the cycles of one primitive.
template <typename Probe>
double cyclesPerPrimitive(Probe probe, double clockMHz)
{
    constexpr double enough = 100.0;
    std::uint64_t blocks = 16;
    double fastest = microseconds(probe, blocks);
    while (fastest < enough && blocks < (std::uint64_t{1} << 40)) {
        blocks *= 4;
        fastest = microseconds(probe, blocks);
    }
    for (int run = 0; run < 3; ++run) {
        fastest = std::min(fastest, microseconds(probe, blocks));
    }
    return fastest * clockMHz / static_cast<double>(blocks * perBlock);
}

template <Slot S>
double rawOperation(Measure measure, Operation operation, double clockMHz)
{
    const auto pick = [&](auto latencyForm, auto throughputForm) {
        return cyclesPerPrimitive(measure == Measure::latency ? latencyForm : throughputForm,
                                  clockMHz);
    };
    switch (operation) {
    case Operation::add:
        return pick(latencyProbe<S, Operation::add>, throughputProbe<S, Operation::add>);
    case Operation::sub:
        return pick(latencyProbe<S, Operation::sub>, throughputProbe<S, Operation::sub>);
    case Operation::mul:
        return pick(latencyProbe<S, Operation::mul>, throughputProbe<S, Operation::mul>);
    case Operation::div:
        return pick(backLatencyProbe<S>, backThroughputProbe<S>) -
               pick(latencyProbe<S, Operation::sub>, throughputProbe<S, Operation::sub>);
    case Operation::shiftRight:
    case Operation::shiftLeft:
        if constexpr (std::is_integral_v<Value<S>>) {
            return operation == Operation::shiftRight
                       ? pick(latencyProbe<S, Operation::shiftRight>,
                              throughputProbe<S, Operation::shiftRight>)
                       : pick(latencyProbe<S, Operation::shiftLeft>,
                              throughputProbe<S, Operation::shiftLeft>);
        }
        break;
    case Operation::none: break;
    }
    return 0.0;
}

// An int16 arithmetic result handed on in a register is sign-extended from
// its low 16 bits before its next operation, an instruction on the chain that
// the kernel's element does not have: its load extends it (movswl), which the
// forwarding counts. The extension's latency, the int16 addition's beyond the
// int32 one's, is taken off. (No kernel's floor takes a shift's latency.)
template <Slot S>
double measureOperation(Measure measure, Operation operation, double clockMHz)
{
    double cycles = rawOperation<S>(measure, operation, clockMHz);
    if constexpr (S == Slot::int16 && signExtendingNarrowLoads) {
        const bool arithmetic =
            operation != Operation::shiftRight && operation != Operation::shiftLeft;
        if (measure == Measure::latency && arithmetic) {
            cycles -= rawOperation<Slot::int16>(measure, Operation::add, clockMHz) -
                      rawOperation<Slot::int32>(measure, Operation::add, clockMHz);
        }
    }
    return cycles;
}

template <Slot S>
double measure(const Primitive& primitive, double clockMHz)
{
#if !TEVU_EXT80_X87
    // The software unit moves an element as its 8-byte significand and its
    // 2-byte sign and exponent, and reads them only as its operations need
    // them: a lone load of the image would be dropped. Its loads and stores
    // are those two.
    if constexpr (S == Slot::ext80) {
        if (primitive.measure == Measure::load || primitive.measure == Measure::store) {
            return measure<Slot::int64>(primitive, clockMHz) +
                   measure<Slot::int16>(primitive, clockMHz);
        }
    }
#endif
    switch (primitive.measure) {
    case Measure::forwarding:
        return cyclesPerPrimitive(forwardingProbe<S>, clockMHz) -
               measureOperation<S>(Measure::latency, Operation::add, clockMHz);
    case Measure::load: return cyclesPerPrimitive(loadProbe<S>, clockMHz);
    case Measure::store: return cyclesPerPrimitive(storeProbe<S>, clockMHz);
    case Measure::latency:
    case Measure::throughput:
        return measureOperation<S>(primitive.measure, primitive.operation, clockMHz);
    case Measure::pair: {
        const auto probe = [count = primitive.count](std::uint64_t blocks) {
            pairProbe(blocks, count, slotSize(S));
        };
        return cyclesPerPrimitive(probe, clockMHz);
    }
    }
    return 0.0;
}

double measureOnSlot(const Primitive& primitive, double clockMHz)
{
    switch (primitive.slot) {
    case Slot::int16: return measure<Slot::int16>(primitive, clockMHz);
    case Slot::int32: return measure<Slot::int32>(primitive, clockMHz);
    case Slot::long32: return measure<Slot::long32>(primitive, clockMHz);
    case Slot::int64: return measure<Slot::int64>(primitive, clockMHz);
    case Slot::float32: return measure<Slot::float32>(primitive, clockMHz);
    case Slot::float64: return measure<Slot::float64>(primitive, clockMHz);
    case Slot::ext80: return measure<Slot::ext80>(primitive, clockMHz);
    }
    return 0.0;
}

}  // namespace

double MeasuredPrimitives::cycles(const Primitive& primitive)
{
    const auto key =
        std::make_tuple(primitive.measure, primitive.slot, primitive.operation, primitive.count);
    const auto found = measured_.find(key);
    if (found != measured_.end()) {
        return found->second;
    }
    // A cost that is a difference of two timings (forwarding, a division, an
    // int16 operation) can come out a hair below zero where it is nothing.
    const double cycles = std::max(0.0, measureOnSlot(primitive, clockMHz_));
    measured_.emplace(key, cycles);
    return cycles;
}

}  // namespace tevu::bench
