// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernels/arith.hpp"

namespace {

using namespace tevu;

// The counters a row hands its steps, in the type the row counts in for each
// slot: j = 0, 2, ..., 9998 and the divisor j + 1 = 1, 3, ..., 9999, exactly
// 5000 of each. The end state of a real row (+infinity and -1) does not depend
// on them, so a counter that starts or steps wrong shows only here.
template <typename Counter>
void expectCounters(const char* what)
{
    std::vector<long double> counters;
    std::vector<long double> divisors;
    forEachArithCounter<Counter>([&](Counter j, Counter divisor) {
        counters.push_back(static_cast<long double>(j));
        divisors.push_back(static_cast<long double>(divisor));
    });
    ASSERT_EQ(counters.size(), 5000u) << what;
    ASSERT_EQ(divisors.size(), 5000u) << what;
    std::uint32_t wrong = 0;
    for (std::uint32_t k = 0; k < 5000; ++k) {
        wrong += counters[k] != 2.0L * k || divisors[k] != 2.0L * k + 1;
    }
    EXPECT_EQ(wrong, 0u) << what
                         << ": steps handed a counter other than 2k or a divisor other than 2k + 1";
    EXPECT_EQ(counters.back(), 9998.0L) << what;
    EXPECT_EQ(divisors.back(), 9999.0L) << what;
}

TEST(ArithRow, HandsEveryStepTheEvenCounterAndTheNextOddDivisor)
{
    expectCounters<ArithCounter<std::int16_t>::type>("int16");
    expectCounters<ArithCounter<std::int32_t>::type>("int32");
    expectCounters<ArithCounter<std::int64_t>::type>("int64");
    expectCounters<ArithCounter<float>::type>("float32");
    expectCounters<ArithCounter<double>::type>("float64");
    expectCounters<ArithCounter<Ext80Slot>::type>("ext80");
}

}  // namespace
