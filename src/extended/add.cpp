// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Sums of operands too far apart to align in two words.

#include "extended/add.hpp"

#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <cstdint>

namespace tevu::extended::detail {

[[gnu::noinline]] Extended addDistant(std::uint64_t largerSignificand, std::int32_t largerExponent,
                                      std::uint16_t largerSign, std::uint64_t smallerSignificand,
                                      std::uint32_t distance, bool sameSign)
{
    const Unpacked larger = {largerSignificand, largerExponent, largerSign};
    // From 66 places down the smaller operand is worth less than a quarter
    // of the larger one's last place (half of it below a power of two, where
    // a difference lands), so it cannot move the rounded result.
    if (distance >= 66) {
        return roundPack({larger.significand, 0, larger.exponent, larger.sign});
    }
    const Wide aligned = shiftRightJam({smallerSignificand, 0}, distance);
    return roundPack(sameSign ? addAligned(larger, aligned) : subtractAligned(larger, aligned));
}

}  // namespace tevu::extended::detail
