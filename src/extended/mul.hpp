// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The product of finite nonzero operands in unpacked form.

#include "extended/attributes.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"
#include "extended/wide.hpp"

#include <cstdint>

namespace tevu::extended::detail {

TEVU_EXTENDED_HOT Extended mulUnpacked(Unpacked a, Unpacked b)
{
    const Wide product = multiplyWide(a.significand, b.significand);
    // The product of two significands lies in [2^126, 2^128): when its top
    // bit is clear it moves left one place.
    const std::uint64_t shift = 1 - (product.high >> 63);
    const std::uint64_t high = (product.high << shift) | ((product.low >> 63) & shift);
    const std::int32_t exponent =
        a.exponent + b.exponent - kExponentBias + 1 - static_cast<std::int32_t>(shift);
    return roundPack(
        {high, product.low << shift, exponent, static_cast<std::uint16_t>(a.sign ^ b.sign)});
}

}  // namespace tevu::extended::detail
