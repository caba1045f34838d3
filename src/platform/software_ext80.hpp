// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// ext80 computed by the software unit (src/extended/), bit for bit what the
// x87 computes. Included through platform/ext80.hpp only.

#include <cstdint>

#include "extended/attributes.hpp"
#include "extended/extended.hpp"
#include "platform/barriers.hpp"

namespace tevu {

using Ext80 = extended::Extended;

// The exact conversion of an integer is a few instructions here, so the row
// counts in integers and converts each counter as it is used.
using Ext80Counter = std::uint32_t;

// The fences make the optimiser assume memory changed at this point, so the
// image is read after it and written before it: each load and store of an
// element happens where it stands, however the image is copied.
inline Ext80 loadExt80(const Ext80Slot* slot)
{
    memoryFence();
    return extended::loadImage(slot->bytes);
}

inline void storeExt80(Ext80Slot* slot, Ext80 value)
{
    extended::storeImage(slot->bytes, value);
    memoryFence();
}

// The operations are inlined whole into the row, as the unit's own are into
// these: otherwise clang++ calls each of them, and the row pays for moving
// the operands through the call and no longer sits in one function of its
// own for a profiler to count.
TEVU_EXTENDED_HOT Ext80 ext80FromCounter(Ext80Counter counter)
{
    return extended::fromUint32(counter);
}
TEVU_EXTENDED_HOT Ext80 addExt80(Ext80 a, Ext80 b) { return extended::add(a, b); }
TEVU_EXTENDED_HOT Ext80 subExt80(Ext80 a, Ext80 b) { return extended::sub(a, b); }
TEVU_EXTENDED_HOT Ext80 mulExt80(Ext80 a, Ext80 b) { return extended::mul(a, b); }
TEVU_EXTENDED_HOT Ext80 divExt80(Ext80 a, Ext80 b) { return extended::div(a, b); }

}  // namespace tevu
