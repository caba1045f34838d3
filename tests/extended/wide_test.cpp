// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The double-width multiply and divide, every implementation the target
// has, against a shift-and-add product that shares no code with them.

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
        const std::uint64_t highs[] = {0, 1, divisor >> 1, divisor - 1, divisor & 0xFFFFFFFF00000000,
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
        const Wide rebuilt = plus(referenceProduct(result.quotient, division.divisor), {0, result.remainder});
        ASSERT_LT(result.remainder, division.divisor)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / " << division.divisor;
        ASSERT_EQ(rebuilt.high, division.dividend.high)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / " << division.divisor;
        ASSERT_EQ(rebuilt.low, division.dividend.low)
            << std::hex << division.dividend.high << ':' << division.dividend.low << " / " << division.divisor;
    }
}

TEST(WideArithmetic, PortableProductIsExact)
{
    expectProductsMatchReference(detail::multiplyWidePortable);
}

TEST(WideArithmetic, PortableDivisionIsExact)
{
    expectDivisionsExact(detail::divideWidePortable);
}

TEST(WideArithmetic, SelectedProductIsExact)
{
    expectProductsMatchReference(detail::multiplyWide);
}

TEST(WideArithmetic, SelectedDivisionIsExact)
{
    expectDivisionsExact(detail::divideWide);
}

#if defined(__SIZEOF_INT128__)
TEST(WideArithmetic, Int128ProductIsExact)
{
    expectProductsMatchReference(detail::multiplyWideNative);
}

TEST(WideArithmetic, Int128DivisionIsExact)
{
    expectDivisionsExact(detail::divideWideNative);
}
#endif

#if TEVU_EXTENDED_HAVE_DIVQ
TEST(WideArithmetic, DivqDivisionIsExact)
{
    expectDivisionsExact(detail::divideWideDivq);
}
#endif

}  // namespace
}  // namespace tevu::extended::testing
