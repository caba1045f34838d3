// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The two double-width steps the operations need: the full 128-bit product
// of two 64-bit significands, and a 128-bit by 64-bit division. Both come
// from unsigned __int128 where the compiler has it, except that on x86-64
// the division is the processor's own divq: a compiler cannot emit that
// instruction for an __int128 quotient, which might not fit, and calls a
// general library routine instead. The portable versions, built on 32-bit
// halves, are always compiled so that they can be checked against the
// others, and take over where __int128 is missing or when
// TEVU_EXTENDED_PORTABLE_WIDE is defined.

#include <cstdint>

namespace tevu::extended::detail {

#if defined(__SIZEOF_INT128__) && !defined(TEVU_EXTENDED_PORTABLE_WIDE)
#define TEVU_EXTENDED_NATIVE_WIDE 1
#else
#define TEVU_EXTENDED_NATIVE_WIDE 0
#endif

// An unsigned 128-bit number as two words.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

inline constexpr std::uint64_t kLowHalf = 0xFFFFFFFF;

inline Wide multiplyWidePortable(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLow = a & kLowHalf;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & kLowHalf;
    const std::uint64_t bHigh = b >> 32;

    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;

    // The middle column collects at most three 32-bit quantities, so it
    // cannot overflow 64 bits.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLowHalf) + (highLow & kLowHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kLowHalf)};
}

// One step of schoolbook division: divides the 96-bit number
// (top:nextDigit), top < divisor, by the normalised divisor, giving a 32-bit
// quotient digit and a remainder below the divisor.
inline QuotientRemainder divideStepPortable(std::uint64_t top, std::uint64_t nextDigit,
                                            std::uint64_t divisor)
{
    const std::uint64_t divisorHigh = divisor >> 32;
    const std::uint64_t divisorLow = divisor & kLowHalf;

    // Estimate the digit from the top halves; it is at most two too large.
    std::uint64_t digit = top / divisorHigh;
    std::uint64_t partial = top - digit * divisorHigh;
    while (digit > kLowHalf || digit * divisorLow > ((partial << 32) | nextDigit)) {
        --digit;
        partial += divisorHigh;
        if (partial > kLowHalf) {
            break;
        }
    }
    // The true remainder is below the divisor, so the wrapped 64-bit
    // arithmetic gives it exactly.
    return {digit, ((top << 32) | nextDigit) - digit * divisor};
}

// Requires a normalised divisor (bit 63 set) and dividend.high < divisor, so
// that the quotient fits in 64 bits.
inline QuotientRemainder divideWidePortable(Wide dividend, std::uint64_t divisor)
{
    const QuotientRemainder upper = divideStepPortable(dividend.high, dividend.low >> 32, divisor);
    const QuotientRemainder lower =
        divideStepPortable(upper.remainder, dividend.low & kLowHalf, divisor);
    return {(upper.quotient << 32) | lower.quotient, lower.remainder};
}

#if defined(__SIZEOF_INT128__)
inline Wide multiplyWideNative(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

inline QuotientRemainder divideWideNative(Wide dividend, std::uint64_t divisor)
{
    const unsigned __int128 numerator =
        (static_cast<unsigned __int128>(dividend.high) << 64) | dividend.low;
    const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
    return {quotient, dividend.low - quotient * divisor};
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEVU_EXTENDED_HAVE_DIVQ 1
// Same contract as divideWidePortable; divq faults unless the quotient fits.
inline QuotientRemainder divideWideDivq(Wide dividend, std::uint64_t divisor)
{
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    asm("divq %4"
        : "=a"(quotient), "=d"(remainder)
        : "a"(dividend.low), "d"(dividend.high), "rm"(divisor)
        : "cc");
    return {quotient, remainder};
}
#else
#define TEVU_EXTENDED_HAVE_DIVQ 0
#endif

inline Wide multiplyWide(std::uint64_t a, std::uint64_t b)
{
#if TEVU_EXTENDED_NATIVE_WIDE
    return multiplyWideNative(a, b);
#else
    return multiplyWidePortable(a, b);
#endif
}

inline QuotientRemainder divideWide(Wide dividend, std::uint64_t divisor)
{
#if TEVU_EXTENDED_NATIVE_WIDE && TEVU_EXTENDED_HAVE_DIVQ
    return divideWideDivq(dividend, divisor);
#elif TEVU_EXTENDED_NATIVE_WIDE
    return divideWideNative(dividend, divisor);
#else
    return divideWidePortable(dividend, divisor);
#endif
}

}  // namespace tevu::extended::detail
