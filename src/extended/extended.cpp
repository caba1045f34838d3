// The out-of-line parts of the arithmetic path: results beyond the normal
// exponent range, and sums of operands too far apart to align in two words.

#include "extended/extended.hpp"

#include "extended/core.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"

#include <cstdint>

namespace tevu::extended::detail {

[[gnu::noinline]] Extended packOutOfRange(Unrounded value)
{
    if (value.exponent >= kSpecialExponent) {
        return infinity(value.sign);
    }
    // Below the normal range the value keeps exponent 1 and loses
    // significand bits instead: it is rounded once, at that precision.
    const Wide denormal = shiftRightJam({value.significand, value.rest},
                                        static_cast<std::uint32_t>(1 - value.exponent));
    const std::uint64_t rounded = roundToNearestEven(denormal.high, denormal.low);
    // Rounding up into the integer bit makes it the smallest normal, whose
    // exponent field is 1; otherwise the field is 0.
    return makeExtended(value.sign, static_cast<std::int32_t>(rounded >> 63), rounded);
}

[[gnu::noinline]] Extended addDistant(Unpacked larger, Unpacked smaller)
{
    const auto distance = static_cast<std::uint32_t>(larger.exponent - smaller.exponent);
    // From 66 places down the smaller operand is worth less than a quarter
    // of the larger one's last place (half of it below a power of two, where
    // a difference lands), so it cannot move the rounded result.
    if (distance >= 66) {
        return roundPack({larger.significand, 0, larger.exponent, larger.sign});
    }
    const Wide aligned = shiftRightJam({smaller.significand, 0}, distance);
    return roundPack(larger.sign == smaller.sign ? addAligned(larger, aligned)
                                                 : subtractAligned(larger, aligned));
}

}  // namespace tevu::extended::detail
