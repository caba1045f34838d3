// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The two double-width steps the operations need: the full 128-bit product
// of two 64-bit significands, and a 128-bit by 64-bit division. The product
// comes from unsigned __int128 where the compiler has it, from 32-bit halves
// elsewhere. The division is the processor's own instruction where it has
// one the unit can use (divq on x86-64, dlgr on IBM Z): a compiler cannot
// emit those for an __int128 quotient, which might not fit, and calls a
// general library routine instead. Everywhere else it is a division by a
// reciprocal of the divisor, built from multiplications only, so no target
// calls a library routine for it. The form on 32-bit halves and the
// reciprocal division are always compiled, so that they can be checked
// against the others; the halves take over where __int128 is missing or when
// TEVU_EXTENDED_PORTABLE_WIDE is defined (which also leaves the division to
// the reciprocal), and TEVU_EXTENDED_RECIPROCAL_DIVISION chooses the
// reciprocal division where an instruction exists, so that both can be
// measured on one machine.
//
// WebAssembly has unsigned __int128 but no instruction for its product:
// clang calls compiler-rt's __multi3, which takes its operands and returns
// the product through the stack in linear memory. There the halves, four
// 64-bit multiplications in line, take over too; tevu runs 6 to 8 per cent
// faster with them under node 20.

#include <array>
#include <cstdint>

namespace tevu::extended::detail {

#if defined(__SIZEOF_INT128__) && !defined(TEVU_EXTENDED_PORTABLE_WIDE) &&                         \
    !defined(TEVU_PLATFORM_WASM)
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
// Requires a normalised divisor (bit 63 set) and dividend.high < divisor, so
// that the quotient fits in 64 bits; divq faults unless it does.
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

#if defined(__s390x__) && defined(__GNUC__)
#define TEVU_EXTENDED_HAVE_DLGR 1
// Same contract as divideWideDivq. dlgr divides the 128-bit number in an
// even/odd register pair, high word in the even register, and leaves the
// remainder there and the quotient in the odd one; the compiler keeps an
// unsigned __int128 in such a pair, high word first. Seven instructions
// with the moves, against 79 for the reciprocal division (g++ 12 at -O2):
// a timing under an emulator says nothing about the processor, a count does.
inline QuotientRemainder divideWideDlgr(Wide dividend, std::uint64_t divisor)
{
    unsigned __int128 pair = (static_cast<unsigned __int128>(dividend.high) << 64) | dividend.low;
    asm("dlgr %0,%1" : "+d"(pair) : "d"(divisor));
    return {static_cast<std::uint64_t>(pair), static_cast<std::uint64_t>(pair >> 64)};
}
#else
#define TEVU_EXTENDED_HAVE_DLGR 0
#endif

inline Wide multiplyWide(std::uint64_t a, std::uint64_t b)
{
#if TEVU_EXTENDED_NATIVE_WIDE
    return multiplyWideNative(a, b);
#else
    return multiplyWidePortable(a, b);
#endif
}

// Division by the reciprocal of the divisor, from multiplications only (the
// method of Moller and Granlund, "Improved division by invariant integers").
// Numbers below are in units of beta = 2^64; d is the normalised divisor.
//
// The reciprocal is v = floor((beta^2 - 1) / d) - beta, which lies in
// [0, beta) because beta/2 <= d < beta. It starts from an 11-bit estimate
// read from a table indexed by d's top 9 bits (whose own reciprocal is
// worked out when the program is compiled), and each step roughly doubles
// the correct bits: 11, then 21, 34 and 65 bits, the last one (v3) at most
// one below v; a last multiplication gives v exactly.
inline constexpr std::array<std::uint16_t, 256> kReciprocalSeeds = [] {
    std::array<std::uint16_t, 256> seeds{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // floor((2^19 - 3 * 2^8) / d9) for the top nine bits d9 = 256..511.
        seeds[i] = static_cast<std::uint16_t>(((1u << 19) - 3u * (1u << 8)) / (256u + i));
    }
    return seeds;
}();

template <Wide (*multiply)(std::uint64_t, std::uint64_t)>
inline std::uint64_t reciprocalOf(std::uint64_t divisor)
{
    const std::uint64_t d0 = divisor & 1;
    const std::uint64_t d9 = divisor >> 55;
    const std::uint64_t d40 = (divisor >> 24) + 1;
    const std::uint64_t d63 = (divisor >> 1) + d0;  // d / 2 rounded up
    const std::uint64_t v0 = kReciprocalSeeds[d9 - 256];
    // Every product below fits in 64 bits: v0^2 * d40 < 2^22 * 2^40, and
    // 2^60 - v1 * d40 is the small positive error of v1 (at most 43 bits),
    // whose product with v1 stays below 2^64.
    const std::uint64_t v1 = (v0 << 11) - ((v0 * v0 * d40) >> 40) - 1;
    const std::uint64_t v2 = (v1 << 13) + ((v1 * ((std::uint64_t{1} << 60) - v1 * d40)) >> 47);
    // e = 2^96 - v2 * d63 + (v2 / 2) * d0, taken modulo 2^64: the true value
    // lies in [0, 2^64), so the wrapped arithmetic gives it exactly.
    const std::uint64_t e = ((v2 >> 1) & (0 - d0)) - v2 * d63;
    const std::uint64_t v3 = (v2 << 31) + (multiply(v2, e).high >> 1);
    // v = v3 - floor((v3 + beta + 1) * d / beta), modulo beta: the 128-bit
    // product v3 * d plus d in each word, high word taken.
    const Wide product = multiply(v3, divisor);
    const std::uint64_t low = product.low + divisor;
    const std::uint64_t high =
        product.high + divisor + static_cast<std::uint64_t>(low < product.low);
    return v3 - high;
}

// The quotient u / d and its remainder for u = u1 * beta + u0 with u1 < d,
// so that the quotient fits in one word.
//
// The candidate comes from one product: (q1, q0) = (beta + v) * u1 + u0,
// exact in two words, and q1 + 1 is the candidate quotient. Write
// beta + v = (beta^2 - 1 - k) / d with 0 <= k < d; working the candidate
// remainder r = u - (q1 + 1) * d out gives
//   r * beta = u1 * (1 + k) + u0 * (beta - d) + d * (q0 - beta),
// whence q0 - beta < r < max(beta - d, q0) (the upper bound takes u1 <= d - 1
// and k <= d - 1). So r is off by less than one word, and r modulo beta,
// which costs one low multiplication, tells the cases apart:
//  - r < 0 shows as a value above q0 (r + beta > q0); the candidate is then
//    one too large, and adding d once brings r into [0, d), since r >= -d.
//  - 0 <= r <= q0 needs nothing here.
//  - q0 < r < beta - d also shows above q0 and gets d added although r was
//    not negative: r + d still fits a word and the next step takes it back.
// After that 0 <= r < 2d, and one comparison with d, rarely true, settles
// the quotient: the remainder is exact, below d, and so is the rest that
// rounding reads from it.
template <Wide (*multiply)(std::uint64_t, std::uint64_t)>
inline QuotientRemainder divideByReciprocal(Wide dividend, std::uint64_t divisor,
                                            std::uint64_t reciprocal)
{
    const Wide product = multiply(reciprocal, dividend.high);
    const std::uint64_t q0 = product.low + dividend.low;
    const std::uint64_t q1 =
        product.high + dividend.high + static_cast<std::uint64_t>(q0 < product.low) + 1;
    const std::uint64_t remainder = dividend.low - q1 * divisor;
    // Both corrections are masks: the first one goes either way about half
    // the time, and a branch on it would mispredict as often.
    const std::uint64_t tooLarge = 0 - static_cast<std::uint64_t>(remainder > q0);
    const std::uint64_t quotient1 = q1 + tooLarge;
    const std::uint64_t remainder1 = remainder + (divisor & tooLarge);
    const std::uint64_t tooSmall = 0 - static_cast<std::uint64_t>(remainder1 >= divisor);
    return {quotient1 - tooSmall, remainder1 - (divisor & tooSmall)};
}

// Requires a normalised divisor (bit 63 set) and dividend.high < divisor, so
// that the quotient fits in 64 bits. The first form multiplies in 32-bit
// halves on every target; the second with the product multiplyWide chose.
inline QuotientRemainder divideWidePortable(Wide dividend, std::uint64_t divisor)
{
    return divideByReciprocal<multiplyWidePortable>(dividend, divisor,
                                                    reciprocalOf<multiplyWidePortable>(divisor));
}

inline QuotientRemainder divideWideReciprocal(Wide dividend, std::uint64_t divisor)
{
    return divideByReciprocal<multiplyWide>(dividend, divisor, reciprocalOf<multiplyWide>(divisor));
}

inline QuotientRemainder divideWide(Wide dividend, std::uint64_t divisor)
{
#if TEVU_EXTENDED_NATIVE_WIDE && TEVU_EXTENDED_HAVE_DIVQ &&                                        \
    !defined(TEVU_EXTENDED_RECIPROCAL_DIVISION)
    return divideWideDivq(dividend, divisor);
#elif TEVU_EXTENDED_NATIVE_WIDE && TEVU_EXTENDED_HAVE_DLGR &&                                      \
    !defined(TEVU_EXTENDED_RECIPROCAL_DIVISION)
    return divideWideDlgr(dividend, divisor);
#else
    return divideWideReciprocal(dividend, divisor);
#endif
}

}  // namespace tevu::extended::detail
