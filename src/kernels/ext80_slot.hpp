#pragma once

// The ext80 element: an x87 80-bit extended real (64-bit significand with an
// explicit integer bit, then sign and 15-bit exponent, little-endian) in the
// first 10 bytes of a 12-byte slot; the last 2 bytes are never written.
//
// Everything the kernels do with an ext80 value goes through this header:
// loading and storing the 10-byte image, the four operations and the
// conversion of a loop counter. Where the processor has the x87, it does the
// work; elsewhere a software unit slots in behind the same functions.

#include <cstdint>

// TEVU_SOFT_EXT80=1 (set by the build) chooses the software unit even where
// the x87 exists, so that both can be run side by side on one machine.
#if defined(TEVU_SOFT_EXT80) && TEVU_SOFT_EXT80
#define TEVU_EXT80_X87 0
#elif defined(__i386__) || defined(__x86_64__)
#define TEVU_EXT80_X87 1
#else
#define TEVU_EXT80_X87 0
#endif

#if !TEVU_EXT80_X87
#include "extended/extended.hpp"
#endif

namespace tevu {

struct Ext80Slot {
    unsigned char bytes[12];
};

#if TEVU_EXT80_X87

using Ext80 = long double;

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

inline Ext80 ext80FromCounter(std::uint32_t counter) { return static_cast<Ext80>(counter); }
inline Ext80 addExt80(Ext80 a, Ext80 b) { return a + b; }
inline Ext80 subExt80(Ext80 a, Ext80 b) { return a - b; }
inline Ext80 mulExt80(Ext80 a, Ext80 b) { return a * b; }
inline Ext80 divExt80(Ext80 a, Ext80 b) { return a / b; }

#else

using Ext80 = extended::Extended;

// The optimiser must assume memory changed at this point, so the image is read
// after it and written before it: each load and store of an element happens
// where it stands, however the image is copied.
inline void elementAccessFence()
{
    asm volatile("" : : : "memory");
}

inline Ext80 loadExt80(const Ext80Slot* slot)
{
    elementAccessFence();
    return extended::loadImage(slot->bytes);
}

inline void storeExt80(Ext80Slot* slot, Ext80 value)
{
    extended::storeImage(slot->bytes, value);
    elementAccessFence();
}

inline Ext80 ext80FromCounter(std::uint32_t counter) { return extended::fromUint32(counter); }
inline Ext80 addExt80(Ext80 a, Ext80 b) { return extended::add(a, b); }
inline Ext80 subExt80(Ext80 a, Ext80 b) { return extended::sub(a, b); }
inline Ext80 mulExt80(Ext80 a, Ext80 b) { return extended::mul(a, b); }
inline Ext80 divExt80(Ext80 a, Ext80 b) { return extended::div(a, b); }

#endif

}  // namespace tevu
