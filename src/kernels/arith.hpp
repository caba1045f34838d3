// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/access.hpp"
#include "kernels/slots.hpp"
#include "platform/ext80.hpp"

namespace tevu {

// Adds, subtracts, multiplies and divides array elements in place with the
// even counters j = 0, 2, ..., 9998 of each row. Every slot.
void arithKernel(Slot slot);

constexpr std::uint32_t arithLastCounter = 9999;

// How each slot combines an element with the counter j.
//
// int16: the element widened with its sign to 32 bits, then unsigned 32-bit
// arithmetic (division included); the low 16 bits are kept.
inline std::uint32_t widen(std::int16_t value)
{
    return static_cast<std::uint32_t>(std::int32_t{value});
}

inline std::int16_t arithAdd(std::int16_t e, std::uint32_t j)
{
    return static_cast<std::int16_t>(widen(e) + j);
}
inline std::int16_t arithSub(std::int16_t e, std::uint32_t j)
{
    return static_cast<std::int16_t>(widen(e) - j);
}
inline std::int16_t arithMul(std::int16_t e, std::uint32_t j)
{
    return static_cast<std::int16_t>(widen(e) * j);
}
inline std::int16_t arithDiv(std::int16_t e, std::uint32_t d)
{
    return static_cast<std::int16_t>(widen(e) / d);
}

// int32 and long32: unsigned 32-bit arithmetic on the element's bits.
inline std::int32_t arithAdd(std::int32_t e, std::uint32_t j)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e) + j);
}
inline std::int32_t arithSub(std::int32_t e, std::uint32_t j)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e) - j);
}
inline std::int32_t arithMul(std::int32_t e, std::uint32_t j)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e) * j);
}
inline std::int32_t arithDiv(std::int32_t e, std::uint32_t d)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e) / d);
}

// int64: arithmetic modulo 2^64 with j widened without sign; signed division.
inline std::int64_t arithAdd(std::int64_t e, std::uint32_t j)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(e) + j);
}
inline std::int64_t arithSub(std::int64_t e, std::uint32_t j)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(e) - j);
}
inline std::int64_t arithMul(std::int64_t e, std::uint32_t j)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(e) * j);
}
inline std::int64_t arithDiv(std::int64_t e, std::uint32_t d) { return e / std::int64_t{d}; }

// Reals: j converted exactly. float32 and float64 results are the same
// whether computed in their own format or with a 64-bit significand and
// rounded on storing, so they are computed in their own format.
inline float arithAdd(float e, std::uint32_t j) { return e + static_cast<float>(j); }
inline float arithSub(float e, std::uint32_t j) { return e - static_cast<float>(j); }
inline float arithMul(float e, std::uint32_t j) { return e * static_cast<float>(j); }
inline float arithDiv(float e, std::uint32_t d) { return e / static_cast<float>(d); }

inline double arithAdd(double e, std::uint32_t j) { return e + static_cast<double>(j); }
inline double arithSub(double e, std::uint32_t j) { return e - static_cast<double>(j); }
inline double arithMul(double e, std::uint32_t j) { return e * static_cast<double>(j); }
inline double arithDiv(double e, std::uint32_t d) { return e / static_cast<double>(d); }

// ext80: the counter in the backend's own counter type, converted exactly.
[[gnu::always_inline]] inline Ext80 arithAdd(Ext80 e, Ext80Counter j)
{
    return addExt80(e, ext80FromCounter(j));
}
[[gnu::always_inline]] inline Ext80 arithSub(Ext80 e, Ext80Counter j)
{
    return subExt80(e, ext80FromCounter(j));
}
[[gnu::always_inline]] inline Ext80 arithMul(Ext80 e, Ext80Counter j)
{
    return mulExt80(e, ext80FromCounter(j));
}
[[gnu::always_inline]] inline Ext80 arithDiv(Ext80 e, Ext80Counter d)
{
    return divExt80(e, ext80FromCounter(d));
}

// One inner iteration: four read-modify-write steps, each finished in memory
// before the next begins.
//
// The row, its steps and their operations are always inlined. The software
// unit's operations are large enough that the inliner's estimate would
// otherwise call some of them, or the step, or the row: each element would
// pay for a call and for moving its operands through it, and its accesses
// would be made outside the kernel's own function.
template <typename Elem, typename Counter>
[[gnu::always_inline]] inline void arithStep(Elem* array, std::uint32_t frontIndex, Counter j,
                                             Counter divisor)
{
    const std::uint32_t backIndex = lastIndex - frontIndex;
    storeElem(array, frontIndex, arithAdd(loadElem(array, frontIndex), j));
    storeElem(array, backIndex, arithSub(loadElem(array, backIndex), j));
    storeElem(array, frontIndex, arithMul(loadElem(array, frontIndex), j));
    storeElem(array, backIndex, arithDiv(loadElem(array, backIndex), divisor));
}

// What a row counts in: the unsigned 32-bit j itself, except on ext80, where
// the backend chooses (the x87 counts in reals, since it converts integers
// only from memory). float32 and float64 count in integers even where the x87
// computes them (i386): their conversion through memory is off the chain of
// element loads and stores, and counting them in reals there is no faster.
template <typename Elem>
struct ArithCounter {
    using type = std::uint32_t;
};
template <>
struct ArithCounter<Ext80Slot> {
    using type = Ext80Counter;
};

// Hands `step` the counter j and the divisor j + 1 for j = 0, 2, ..., 9998,
// both in `Counter`.
template <typename Counter, typename Step>
[[gnu::always_inline]] inline void forEachArithCounter(Step step)
{
    Counter j = 0;
    for (std::uint32_t count = 0; count <= arithLastCounter; count += 2) {
        step(j, j + 1);
        j += 2;
    }
}

// One inner iteration for the counter j, counted as the row counts.
template <typename Elem>
inline void arithStep(Elem* array, std::uint32_t frontIndex, std::uint32_t j)
{
    using Counter = typename ArithCounter<Elem>::type;
    arithStep(array, frontIndex, static_cast<Counter>(j), static_cast<Counter>(j + 1));
}

// The row's step for the element pair at frontIndex: a function object
// rather than a lambda, so that its call can be marked for inlining too.
template <typename Elem>
struct ArithRowStep {
    Elem* array;
    std::uint32_t frontIndex;

    template <typename Counter>
    [[gnu::always_inline]] void operator()(Counter j, Counter divisor) const
    {
        arithStep(array, frontIndex, j, divisor);
    }
};

template <typename Elem>
[[gnu::always_inline]] inline void arithRow(Elem* array, std::uint32_t frontIndex)
{
    using Counter = typename ArithCounter<Elem>::type;
    forEachArithCounter<Counter>(ArithRowStep<Elem>{array, frontIndex});
}

}  // namespace tevu
