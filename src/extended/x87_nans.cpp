// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "extended/x87_nans.hpp"

#include "extended/encoding.hpp"

namespace tevu::extended::detail {
namespace {

// Of two NaNs the x87 delivers the one with the larger significand, as
// stored (so a quiet NaN beats a signalling one); on equal significands,
// the positive one. Either way the result is quiet.
Extended largerNaN(Extended a, Extended b)
{
    if (a.significand != b.significand) {
        return quieted(a.significand > b.significand ? a : b);
    }
    return quieted({a.significand, static_cast<std::uint16_t>(a.signExponent & b.signExponent)});
}

}  // namespace

// An invalid encoding gives the real indefinite even next to a NaN;
// otherwise a NaN passes through, quieted.
Extended nonNumberResult(Extended a, Kind kindA, Extended b, Kind kindB)
{
    if (kindA == Kind::invalid || kindB == Kind::invalid) {
        return indefinite();
    }
    if (kindA != Kind::nan) {
        return quieted(b);
    }
    if (kindB != Kind::nan) {
        return quieted(a);
    }
    return largerNaN(a, b);
}

}  // namespace tevu::extended::detail
