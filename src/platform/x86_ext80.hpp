// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// ext80 on the x87 itself: long double is the 80-bit extended real, loaded and
// stored with fldt and fstpt. Included through platform/ext80.hpp only.

#include <cfloat>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64,
              "the x87 backend needs long double to be the 80-bit extended real");

namespace tevu {

using Ext80 = long double;

// The x87 converts an integer only from memory, so converting the row's
// counter afresh would put a store and a load beside every iteration's
// listed work. The row counts in reals instead: every counter value below
// 2^64 is exact, so the elements take the same values.
using Ext80Counter = long double;

// fldt and fstpt move the 10-byte image with no alignment requirement, so
// elements 12 bytes apart are read and written whole and in place.
inline Ext80 loadExt80(const Ext80Slot* slot)
{
    Ext80 value;
    asm volatile("fldt %1" : "=t"(value) : "m"(*slot));
    return value;
}

inline void storeExt80(Ext80Slot* slot, Ext80 value)
{
    asm volatile("fstpt %0" : "=m"(*slot) : "t"(value) : "st");
}

inline Ext80 ext80FromCounter(Ext80Counter counter) { return counter; }
inline Ext80 addExt80(Ext80 a, Ext80 b) { return a + b; }
inline Ext80 subExt80(Ext80 a, Ext80 b) { return a - b; }
inline Ext80 mulExt80(Ext80 a, Ext80 b) { return a * b; }
inline Ext80 divExt80(Ext80 a, Ext80 b) { return a / b; }

}  // namespace tevu
