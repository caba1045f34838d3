// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The operations when an operand is not a normal number: zeros, denormals,
// pseudo-denormals, infinities, NaNs and the encodings the x87 refuses.
// They are kept out of line, away from the straight-line path.

#include "extended/encoding.hpp"

namespace tevu::extended::detail {

Extended addSpecial(Extended a, Extended b);
Extended subSpecial(Extended a, Extended b);
Extended mulSpecial(Extended a, Extended b);
Extended divSpecial(Extended a, Extended b);

}  // namespace tevu::extended::detail
