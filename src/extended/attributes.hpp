// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The compiler attributes of the software unit, in one place.

// The straight-line path is inlined whole into its caller: left to itself
// the compiler would call the larger pieces and pay for moving the operands
// in and out of registers.
#if defined(__GNUC__) || defined(__clang__)
#define TEVU_EXTENDED_HOT [[gnu::always_inline]] inline
#else
#define TEVU_EXTENDED_HOT inline
#endif
