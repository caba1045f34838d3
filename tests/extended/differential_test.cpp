// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The unit against this processor's x87, bit for bit: every pair of the
// representative operands, then millions of pairs from the seeded
// generator. x86 only; skipped where the x87 is emulated without its full
// 64-bit precision (valgrind keeps only a double's).

#include "x87_reference.hpp"

#if TEVU_PLATFORM_X86

#include "extended/extended.hpp"
#include "operands.hpp"
#include "operation.hpp"
#include "vector_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tevu::extended::testing {
namespace {

// Collects disagreements, keeping the first few for the failure message.
class Mismatches {
public:
    void check(Operation operation, Extended a, Extended b)
    {
        ++compared_;
        const Extended expected = x87Apply(operation, a, b);
        const Extended actual = apply(operation, a, b);
        if (sameEncoding(actual, expected)) {
            return;
        }
        if (++count_ <= 10) {
            report_ += formatVector({operation, a, b, expected}) + "  unit gives " +
                       formatValue(actual) + '\n';
        }
    }

    long count() const { return count_; }
    long compared() const { return compared_; }
    const std::string& report() const { return report_; }

private:
    long count_ = 0;
    long compared_ = 0;
    std::string report_;
};

class AgainstX87 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x87KeepsFullPrecision()) {
            GTEST_SKIP() << "the x87 here does not keep 64-bit significands (an emulator?)";
        }
    }
};

TEST_F(AgainstX87, EveryPairOfRepresentativeOperands)
{
    Mismatches mismatches;
    for (const Operation operation : kOperations) {
        for (const Extended a : representativeOperands()) {
            for (const Extended b : representativeOperands()) {
                mismatches.check(operation, a, b);
            }
        }
    }
    EXPECT_EQ(mismatches.count(), 0) << mismatches.report();
}

class GeneratedPairs : public AgainstX87, public ::testing::WithParamInterface<Operation> {};

constexpr long kPairsPerOperation = 2'000'000;

TEST_P(GeneratedPairs, MatchBitForBit)
{
    const Operation operation = GetParam();
    OperandGenerator generator(0x7E5D0000 + static_cast<std::uint64_t>(operation));
    Mismatches mismatches;
    for (long i = 0; i < kPairsPerOperation; ++i) {
        const auto [a, b] = generator.next(operation);
        mismatches.check(operation, a, b);
    }
    EXPECT_EQ(mismatches.count(), 0) << "of " << mismatches.compared() << ":\n"
                                     << mismatches.report();
}

INSTANTIATE_TEST_SUITE_P(AllOperations, GeneratedPairs, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return std::string(nameOf(info.param));
                         });

Extended x87FromUint32(std::uint32_t value)
{
    const std::int64_t wide = value;
    Image result{};
    asm volatile("fildll %1\n\tfstpt %0" : "=m"(result) : "m"(wide) : "st");
    return loadImage(result.bytes);
}

TEST_F(AgainstX87, FromUint32)
{
    SplitMix64 random(0x7E5D1000);
    for (int i = 0; i < 100000; ++i) {
        // Every bit length equally often, then its edges.
        const auto length = static_cast<int>(random.below(33));
        const std::uint32_t mask = length == 32 ? 0xFFFFFFFF : (std::uint32_t{1} << length) - 1;
        const auto value = static_cast<std::uint32_t>(random.next()) & mask;
        ASSERT_EQ(formatValue(fromUint32(value)), formatValue(x87FromUint32(value))) << value;
        ASSERT_EQ(formatValue(fromUint32(mask)), formatValue(x87FromUint32(mask))) << mask;
    }
}

}  // namespace
}  // namespace tevu::extended::testing

#endif
