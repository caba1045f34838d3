// Results beyond the normal exponent range: overflow and gradual underflow.

#include "extended/pack.hpp"

#include "extended/encoding.hpp"
#include "extended/wide.hpp"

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

}  // namespace tevu::extended::detail
