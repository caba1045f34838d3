// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// A seeded generator of operand pairs for comparing the unit with the x87.
// It leans on the places where arithmetic goes wrong: exponents at both ends
// of the range, pairs whose product or quotient lands around the overflow
// and underflow thresholds, sums whose exponents differ by 0..70 and far
// more, significands that are all ones, a single bit or sparse enough to
// make exact halfway cases, denormals, pseudo-denormals and every special
// and invalid encoding.

#include "extended/extended.hpp"
#include "operation.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace tevu::extended::testing {

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        state_ += 0x9E3779B97F4A7C15;
        std::uint64_t mixed = state_;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EB;
        return mixed ^ (mixed >> 31);
    }

    // Uniform enough in [0, bound) for test generation.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

    std::int32_t between(std::int32_t low, std::int32_t high)  // inclusive
    {
        return low + static_cast<std::int32_t>(below(static_cast<std::uint64_t>(high - low) + 1));
    }

private:
    std::uint64_t state_;
};

// One or more operands of every class and of the values at the edges of the
// range; every pair of them, in both orders, under every operation, covers
// each combination of operand classes.
inline std::vector<Extended> representativeOperands()
{
    return {
        {0x0000000000000000, 0x0000},                                // +0
        {0x0000000000000000, 0x8000},                                // -0
        {0x8000000000000000, 0x3FFF},                                // 1
        {0x8000000000000000, 0xBFFF},                                // -1
        {0xC000000000000000, 0x4000},                                // 3
        {0xAAAAAAAAAAAAAAAB, 0xBFFD},                                // -1/3
        {0xFFFFFFFFFFFFFFFF, 0x3FFF},                                // just below 2
        {0x8000000000000001, 0x3FFF},                                // just above 1
        {0x8000000000000000, 0x3FBF},                                // half the last place of 1
        {0xC000000000000000, 0x3FBE},                                // three quarters of that
        {0xFFFFFFFFFFFFFFFF, 0x7FFE},                                // largest finite
        {0xFFFFFFFFFFFFFFFF, 0xFFFE},                                // its negative
        {0x8000000000000000, 0x5FFF},                                // square overflows
        {0x8000000000000000, 0x1FFF},                                // square is denormal
        {0x8000000000000000, 0x0001},                                // smallest normal
        {0xFFFFFFFFFFFFFFFF, 0x0001}, {0x0000000000000001, 0x0000},  // smallest denormal
        {0x7FFFFFFFFFFFFFFF, 0x8000},                                // largest denormal, negative
        {0x0000000123456789, 0x0000}, {0x8000000000000000, 0x0000},  // pseudo-denormals
        {0x8000000000000005, 0x8000}, {0x8000000000000000, 0x7FFF},  // +infinity
        {0x8000000000000000, 0xFFFF},                                // -infinity
        {0xC000000000000001, 0x7FFF},                                // quiet NaNs
        {0xC000000000000001, 0xFFFF}, {0xFFFFFFFFFFFFFFFF, 0x7FFF},
        {0x8000000000000001, 0x7FFF},                                // signalling NaNs
        {0xBFFFFFFFFFFFFFFF, 0xFFFF}, {0xC000000000000000, 0xFFFF},  // real indefinite
        {0x4000000000000000, 0x3FFF},                                // unnormals
        {0x0000000000000000, 0x3FFF}, {0x0000000000000000, 0x7FFF},  // pseudo-infinity
        {0x4000000000000001, 0x7FFF},                                // pseudo-NaN
    };
}

class OperandGenerator {
public:
    explicit OperandGenerator(std::uint64_t seed) : random_(seed) {}

    std::pair<Extended, Extended> next(Operation operation)
    {
        if (random_.below(100) < 12) {
            return {anyOperand(), anyOperand()};
        }
        const Extended a = finiteOperand(firstExponent());
        const Extended b = partnerOf(operation, a);
        return random_.below(2) == 0 ? std::pair{a, b} : std::pair{b, a};
    }

    // An operand of any class, specials included.
    Extended anyOperand()
    {
        switch (random_.below(16)) {
        case 0: return withSign({0, 0});
        case 1: return withSign({kInteger, 0x7FFF});
        case 2: return withSign({kInteger | kQuiet | (random_.next() >> 2), 0x7FFF});
        case 3: return withSign({signallingPayload(), 0x7FFF});
        case 4: return withSign({nanFromPool(), 0x7FFF});
        case 5: return {0xC000000000000000, 0xFFFF};  // the real indefinite
        case 6: return unnormal();
        case 7: return withSign({random_.next() >> 1 >> random_.below(64), 0x7FFF});  // pseudo
        case 8: return denormal();
        case 9: return pseudoDenormal();
        case 10: return withSign(boundaryValue());
        default: return finiteOperand(firstExponent());
        }
    }

private:
    static constexpr std::uint64_t kInteger = 0x8000000000000000;
    static constexpr std::uint64_t kQuiet = 0x4000000000000000;
    static constexpr std::int32_t kBias = 0x3FFF;
    static constexpr std::int32_t kTop = 0x7FFE;

    Extended withSign(Extended value)
    {
        value.signExponent =
            static_cast<std::uint16_t>(value.signExponent | (random_.below(2) << 15));
        return value;
    }

    std::uint64_t signallingPayload()
    {
        const std::uint64_t payload = (random_.next() >> 2) >> random_.below(62);
        return kInteger | (payload == 0 ? 1 : payload);
    }

    // A few payloads shared by many NaNs, so that pairs with equal
    // significands and opposite signs turn up often.
    std::uint64_t nanFromPool()
    {
        static constexpr std::uint64_t pool[] = {0xC000000000000000, 0xC000000000000001,
                                                 0x8000000000000001, 0xFFFFFFFFFFFFFFFF,
                                                 0xBFFFFFFFFFFFFFFF, 0xA000000000000000};
        return pool[random_.below(sizeof pool / sizeof pool[0])];
    }

    Extended unnormal()
    {
        const std::uint64_t significand = (random_.next() >> 1) >> random_.below(64);
        return withSign({significand, static_cast<std::uint16_t>(random_.between(1, kTop))});
    }

    Extended denormal()
    {
        const std::uint64_t significand = (significandPattern() >> 1) >> random_.below(63);
        return withSign({significand == 0 ? 1 : significand, 0});
    }

    Extended pseudoDenormal() { return withSign({significandPattern(), 0}); }

    Extended boundaryValue()
    {
        switch (random_.below(6)) {
        case 0: return {1, 0};                      // smallest denormal
        case 1: return {0x7FFFFFFFFFFFFFFF, 0};     // largest denormal
        case 2: return {kInteger, 1};               // smallest normal
        case 3: return {0xFFFFFFFFFFFFFFFF, kTop};  // largest finite
        case 4: return {kInteger, kBias};           // one
        default: return {0xFFFFFFFFFFFFFFFF, static_cast<std::uint16_t>(kBias - 1)};
        }
    }

    // A significand with its integer bit set, in one of several shapes.
    std::uint64_t significandPattern()
    {
        const std::uint64_t bits = random_.next();
        switch (random_.below(9)) {
        case 0: return 0xFFFFFFFFFFFFFFFF;
        case 1: return kInteger;
        case 2: return kInteger | (std::uint64_t{1} << random_.below(63));
        case 3: return kInteger | (bits & random_.next() & random_.next() & random_.next());
        case 4: return 0xFFFFFFFFFFFFFFFF - random_.below(4096);
        case 5: return kInteger + random_.below(4096);
        case 6: return kInteger | ((bits >> 1) >> random_.below(63) << random_.below(63));
        case 7: return (kInteger | bits) & (~std::uint64_t{0} << random_.below(64));
        default: return kInteger | bits;
        }
    }

    std::int32_t firstExponent()
    {
        switch (random_.below(5)) {
        case 0: return random_.between(1, 80);
        case 1: return random_.between(kTop - 80, kTop);
        case 2: return random_.between(kBias - 80, kBias + 80);
        default: return random_.between(1, kTop);
        }
    }

    // A finite operand at the given exponent; at or below zero it becomes a
    // denormal or a pseudo-denormal, above the top the largest exponent.
    Extended finiteOperand(std::int32_t exponent)
    {
        std::uint64_t significand = significandPattern();
        if (exponent > kTop) {
            exponent = kTop;
        }
        if (exponent <= 0) {
            const bool pseudo = exponent == 0 && random_.below(4) == 0;
            if (!pseudo) {
                const std::int32_t shift = 1 - exponent;
                significand = shift >= 64 ? 1 + random_.below(8) : significand >> shift;
            }
            exponent = 0;
        }
        return withSign({significand, static_cast<std::uint16_t>(exponent)});
    }

    // How far the exponents of two addends lie apart.
    std::int32_t exponentDistance()
    {
        switch (random_.below(4)) {
        case 0: return random_.between(0, 3);
        case 1: return random_.between(0, 70);
        case 2: return random_.between(60, 140);
        default: return random_.between(0, 0x7FFE);
        }
    }

    // Where the result of a product or quotient should land.
    std::int32_t resultExponent()
    {
        switch (random_.below(4)) {
        case 0: return random_.between(-70, 4);              // underflow threshold
        case 1: return random_.between(kTop - 4, kTop + 2);  // overflow threshold
        case 2: return random_.between(-200, 0x7FFE + 200);
        default: return random_.between(1, kTop);
        }
    }

    Extended partnerOf(Operation operation, Extended a)
    {
        const std::int32_t exponentA = a.signExponent & 0x7FFF;
        switch (operation) {
        case Operation::add:
        case Operation::sub: {
            if (random_.below(8) == 0) {
                return nearlyEqual(a);
            }
            const std::int32_t distance = exponentDistance();
            return finiteOperand(random_.below(2) == 0 ? exponentA - distance
                                                       : exponentA + distance);
        }
        case Operation::mul: return finiteOperand(resultExponent() - exponentA + kBias);
        case Operation::div: return finiteOperand(exponentA - resultExponent() + kBias);
        }
        return a;
    }

    // Same exponent, a significand a few units away: heavy cancellation.
    Extended nearlyEqual(Extended a)
    {
        const std::uint64_t offset = random_.below(5);
        std::uint64_t significand =
            random_.below(2) == 0 ? a.significand + offset : a.significand - offset;
        if ((a.signExponent & 0x7FFF) != 0) {
            significand |= kInteger;
        }
        return withSign({significand, static_cast<std::uint16_t>(a.signExponent & 0x7FFF)});
    }

    SplitMix64 random_;
};

}  // namespace tevu::extended::testing
