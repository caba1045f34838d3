// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The double-width multiply and divide, every implementation the target
// has, against a shift-and-add product that shares no code with them, and
// the reciprocal the division without a divide instruction starts from.

#include "extended/wide.hpp"
#include "operands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tevu::extended::testing {
namespace {

using detail::QuotientRemainder;
using detail::Wide;

Wide plus(Wide x, Wide y)
{
    const std::uint64_t low = x.low + y.low;
    return {x.high + y.high + (low < x.low), low};
}

Wide referenceProduct(std::uint64_t a, std::uint64_t b)
{
    Wide sum{0, 0};
    Wide shifted{0, a};
    for (int bit = 0; bit < 64; ++bit) {
        if (((b >> bit) & 1) != 0) {
            sum = plus(sum, shifted);
        }
        shifted = {(shifted.high << 1) | (shifted.low >> 63), shifted.low << 1};
    }
    return sum;
}

// Values where carries between the 32-bit halves, or the estimate of a
// quotient digit, are most likely to go wrong.
const std::vector<std::uint64_t>& edgeWords()
{
    static const std::vector<std::uint64_t> words = {
        0x0000000000000000, 0x0000000000000001, 0x00000000FFFFFFFF, 0x0000000100000000,
        0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0x8000000000000001, 0x800000007FFFFFFF,
        0x8000000080000000, 0x80000000FFFFFFFF, 0xFFFFFFFF00000000, 0xFFFFFFFF80000000,
        0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF, 0xAAAAAAAAAAAAAAAA, 0x5555555555555555,
    };
    return words;
}

struct Division {
    Wide dividend;
    std::uint64_t divisor;
};

// Normalised divisors, with dividends whose high word stays below them.
std::vector<Division> divisions()
{
    std::vector<Division> cases;
    std::vector<std::uint64_t> divisors;
    for (const std::uint64_t word : edgeWords()) {
        divisors.push_back(word | 0x8000000000000000);
    }
    for (const std::uint64_t divisor : divisors) {
        const std::uint64_t highs[] = {0,
                                       1,
                                       divisor >> 1,
                                       divisor - 1,
                                       divisor & 0xFFFFFFFF00000000,
                                       (divisor & 0xFFFFFFFF00000000) - 1};
        for (const std::uint64_t high : highs) {
            for (const std::uint64_t low : edgeWords()) {
                if (high < divisor) {
                    cases.push_back({{high, low}, divisor});
                }
            }
        }
    }
    SplitMix64 random(0x5EED0001);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t divisor = random.next() | 0x8000000000000000;
        cases.push_back({{random.next() % divisor, random.next()}, divisor});
    }
    return cases;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> factorPairs()
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    for (const std::uint64_t a : edgeWords()) {
        for (const std::uint64_t b : edgeWords()) {
            pairs.emplace_back(a, b);
        }
    }
    SplitMix64 random(0x5EED0002);
    for (int i = 0; i < 20000; ++i) {
        pairs.emplace_back(random.next(), random.next() >> random.below(64));
    }
    return pairs;
}

template <typename Multiply>
void expectProductsMatchReference(Multiply multiply)
{
    for (const auto& [a, b] : factorPairs()) {
        const Wide expected = referenceProduct(a, b);
        const Wide product = multiply(a, b);
        ASSERT_EQ(product.high, expected.high) << std::hex << a << " * " << b;
        ASSERT_EQ(product.low, expected.low) << std::hex << a << " * " << b;
    }
}

// quotient * divisor + remainder must give back the dividend, with the
// remainder below the divisor.
template <typename Divide>
void expectDivisionsExact(Divide divide)
{
    for (const Division& division : divisions()) {
        const QuotientRemainder result = divide(division.dividend, division.divisor);
        const Wide rebuilt =
            plus(referenceProduct(result.quotient, division.divisor), {0, result.remainder});
        ASSERT_LT(result.remainder, division.divisor)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / "
            << division.divisor;
        ASSERT_EQ(rebuilt.high, division.dividend.high)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / "
            << division.divisor;
        ASSERT_EQ(rebuilt.low, division.dividend.low)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / "
            << division.divisor;
    }
}

// Divisions with their quotient and remainder written out (worked out with
// exact integers, apart from this code): divisors of all ones and of a single
// bit, quotients just below, at and above 2^63 and at the top of the range,
// remainders of zero and of divisor minus one, and one case for each way the
// reciprocal division's candidate quotient comes out (right, one too large,
// one too small with the remainder exactly the divisor, and one too large
// then one too small after the first correction).
struct NamedDivision {
    const char* name;
    Wide dividend;
    std::uint64_t divisor;
    std::uint64_t quotient;
    std::uint64_t remainder;
};

constexpr NamedDivision kNamedDivisions[] = {
    {"divisor_all_ones_largest_dividend",
     {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF},
     0xFFFFFFFFFFFFFFFF,
     0xFFFFFFFFFFFFFFFF,
     0xFFFFFFFFFFFFFFFE},
    {"divisor_all_ones_small_dividend",
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     0xFFFFFFFFFFFFFFFF,
     0x0000000000000001,
     0x0000000000000000},
    {"divisor_single_bit_largest_dividend",
     {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     0x8000000000000000,
     0xFFFFFFFFFFFFFFFF,
     0x7FFFFFFFFFFFFFFF},
    {"divisor_single_bit_exact",
     {0x0123456789ABCDEF, 0x0000000000000000},
     0x8000000000000000,
     0x02468ACF13579BDE,
     0x0000000000000000},
    {"quotient_just_below_two_to_63",
     {0x4D5FEF16FB8D0DFD, 0xFFFFFFFFFFFFFFFF},
     0x9ABFDE2DF71A1BFC,
     0x7FFFFFFFFFFFFFFF,
     0x9ABFDE2DF71A1BFB},
    {"quotient_two_to_63",
     {0x4D5FEF16FB8D0DFE, 0x0000000000000000},
     0x9ABFDE2DF71A1BFC,
     0x8000000000000000,
     0x0000000000000000},
    {"quotient_just_above_two_to_63",
     {0x4D5FEF16FB8D0DFE, 0x9ABFDE2DF71A1BFD},
     0x9ABFDE2DF71A1BFC,
     0x8000000000000001,
     0x0000000000000001},
    {"quotient_largest",
     {0x9ABFDE2DF71A1BFB, 0xFFFFFFFFFFFFFFFF},
     0x9ABFDE2DF71A1BFC,
     0xFFFFFFFFFFFFFFFF,
     0x9ABFDE2DF71A1BFB},
    {"quotient_one_below_largest",
     {0x9ABFDE2DF71A1BFA, 0xCA8043A411CBC808},
     0x9ABFDE2DF71A1BFC,
     0xFFFFFFFFFFFFFFFE,
     0x0000000000000000},
    {"quotient_zero_remainder_high",
     {0x0000000000000000, 0x9ABFDE2DF71A1BFB},
     0x9ABFDE2DF71A1BFC,
     0x0000000000000000,
     0x9ABFDE2DF71A1BFB},
    {"remainder_zero",
     {0x74AA9B9FD9BD8194, 0x4B60F4DDBD275DDC},
     0x9ABFDE2DF71A1BFC,
     0xC0FFEE0123456789,
     0x0000000000000000},
    {"remainder_divisor_minus_one",
     {0x74AA9B9FD9BD8194, 0xE620D30BB44179D7},
     0x9ABFDE2DF71A1BFC,
     0xC0FFEE0123456789,
     0x9ABFDE2DF71A1BFB},
    {"remainder_zero_divisor_all_ones",
     {0x9000000000000000, 0x6FFFFFFFFFFFFFFF},
     0xFFFFFFFFFFFFFFFF,
     0x9000000000000001,
     0x0000000000000000},
    {"remainder_divisor_minus_one_single_bit",
     {0x4800000000000000, 0xFFFFFFFFFFFFFFFF},
     0x8000000000000000,
     0x9000000000000001,
     0x7FFFFFFFFFFFFFFF},
    {"candidate_no_correction",
     {0x0942DC06BC69F265, 0xE9BB466A28738582},
     0xC2BA831002FBCD4F,
     0x0C2CDA00D4DC41E9,
     0x040E8FABA640999B},
    {"candidate_first_correction",
     {0x0E11160004524A7C, 0xCE0C3F08E12656F1},
     0x9E95E9B8FC80BE13,
     0x16B520289197F9F9,
     0x89760DF12ED7FB76},
    {"second_correction_to_remainder_zero",
     {0x6BC1421F3A62399A, 0xF31FA21618485D9B},
     0x816D505949A7A4BF,
     0xD5223AD895EFF225,
     0x0000000000000000},
    {"candidate_both_corrections",
     {0x7C87456D564696D0, 0xFF9C2E8EDFB000D4},
     0x8E093894CFC6895F,
     0xE071EA08832C6BE9,
     0x43F70CE28F3E445D},
};

template <typename Divide>
void expectNamedDivisions(Divide divide)
{
    for (const NamedDivision& division : kNamedDivisions) {
        const QuotientRemainder result = divide(division.dividend, division.divisor);
        EXPECT_EQ(result.quotient, division.quotient) << division.name;
        EXPECT_EQ(result.remainder, division.remainder) << division.name;
    }
}

// The divisors around each entry of the reciprocal's starting table: the
// smallest and largest divisor with each top nine bits, then edge words.
std::vector<std::uint64_t> reciprocalDivisors()
{
    std::vector<std::uint64_t> divisors;
    for (std::uint64_t top = 256; top < 512; ++top) {
        divisors.push_back(top << 55);
        divisors.push_back((top << 55) | ((std::uint64_t{1} << 55) - 1));
    }
    for (const std::uint64_t word : edgeWords()) {
        divisors.push_back(word | 0x8000000000000000);
    }
    SplitMix64 random(0x5EED0003);
    for (int i = 0; i < 20000; ++i) {
        divisors.push_back(random.next() | 0x8000000000000000);
    }
    return divisors;
}

// v is floor((2^128 - 1) / d) - 2^64 exactly when (2^64 + v) * d stays below
// 2^128 and (2^64 + v + 1) * d does not: v * d + d * 2^64 must not carry out
// of 128 bits, and adding d once more must.
template <auto reciprocal>
void expectReciprocalsExact()
{
    for (const std::uint64_t divisor : reciprocalDivisors()) {
        const std::uint64_t v = reciprocal(divisor);
        const Wide product = referenceProduct(v, divisor);
        const bool fits = product.high + divisor >= divisor;  // no carry out of the top word
        const Wide plusOnce = plus(product, {divisor, 0});
        const Wide plusTwice = plus(plusOnce, {0, divisor});
        const bool nextOverflows = !fits || plusTwice.high < plusOnce.high;
        ASSERT_TRUE(fits) << std::hex << divisor << ": reciprocal " << v << " too large";
        ASSERT_TRUE(nextOverflows) << std::hex << divisor << ": reciprocal " << v << " too small";
    }
}

TEST(WideArithmetic, ReciprocalIsExact)
{
    expectReciprocalsExact<detail::reciprocalOf<detail::multiplyWide>>();
}

TEST(WideArithmetic, ReciprocalOnHalvesIsExact)
{
    expectReciprocalsExact<detail::reciprocalOf<detail::multiplyWidePortable>>();
}

TEST(WideArithmetic, EveryDivisionGivesNamedQuotients)
{
    expectNamedDivisions(detail::divideWide);
    expectNamedDivisions(detail::divideWidePortable);
    expectNamedDivisions(detail::divideWideReciprocal);
#if defined(__SIZEOF_INT128__)
    expectNamedDivisions(detail::divideWideNative);
#endif
#if TEVU_EXTENDED_HAVE_DIVQ
    expectNamedDivisions(detail::divideWideDivq);
#endif
#if TEVU_EXTENDED_HAVE_DLGR
    expectNamedDivisions(detail::divideWideDlgr);
#endif
}

TEST(WideArithmetic, PortableProductIsExact)
{
    expectProductsMatchReference(detail::multiplyWidePortable);
}

TEST(WideArithmetic, PortableDivisionIsExact) { expectDivisionsExact(detail::divideWidePortable); }

TEST(WideArithmetic, SelectedProductIsExact) { expectProductsMatchReference(detail::multiplyWide); }

TEST(WideArithmetic, SelectedDivisionIsExact) { expectDivisionsExact(detail::divideWide); }

#if defined(__SIZEOF_INT128__)
TEST(WideArithmetic, Int128ProductIsExact)
{
    expectProductsMatchReference(detail::multiplyWideNative);
}

TEST(WideArithmetic, Int128DivisionIsExact) { expectDivisionsExact(detail::divideWideNative); }
#endif

TEST(WideArithmetic, ReciprocalDivisionIsExact)
{
    expectDivisionsExact(detail::divideWideReciprocal);
}

#if TEVU_EXTENDED_HAVE_DIVQ
TEST(WideArithmetic, DivqDivisionIsExact) { expectDivisionsExact(detail::divideWideDivq); }
#endif

#if TEVU_EXTENDED_HAVE_DLGR
TEST(WideArithmetic, DlgrDivisionIsExact) { expectDivisionsExact(detail::divideWideDlgr); }
#endif

}  // namespace
}  // namespace tevu::extended::testing
