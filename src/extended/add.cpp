// Sums of operands too far apart to align in two words.

#include "extended/add.hpp"

#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <cstdint>

namespace tevu::extended::detail {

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
