// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The ext80 element: an x87 80-bit extended real (64-bit significand with an
// explicit integer bit, then sign and 15-bit exponent, little-endian) in the
// first 10 bytes of a 12-byte slot; the last 2 bytes are never written.
//
// Everything the kernels do with an ext80 value goes through this header:
// loading and storing the 10-byte image, the four operations, and the
// counter the arithmetic row counts in. One backend supplies them, chosen by
// the build (TEVU_EXT80_X87): the processor's own x87, or the software unit.
// Each backend defines
//
//   using Ext80 = ...;              the value while it is computed on
//   using Ext80Counter = ...;       what the arithmetic row counts in
//   Ext80 loadExt80(const Ext80Slot*);
//   void storeExt80(Ext80Slot*, Ext80);
//   Ext80 ext80FromCounter(Ext80Counter);          exact
//   Ext80 addExt80(Ext80, Ext80), subExt80, mulExt80, divExt80

#include <cstdint>

namespace tevu {

struct Ext80Slot {
    unsigned char bytes[12];
};

}  // namespace tevu

#if !defined(TEVU_EXT80_X87)
#error "the build defines TEVU_EXT80_X87 as 0 or 1"
#elif TEVU_EXT80_X87
#include "platform/x86_ext80.hpp"
#else
#include "platform/software_ext80.hpp"
#endif
