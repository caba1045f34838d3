// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/barriers.hpp"
#include "platform/ext80.hpp"

namespace tevu {

#if defined(TEVU_COUNT_ACCESSES)
// A test build of the kernels, never the benchmark's, counts every access made
// through the functions below, with its width in bytes, so that a test can
// hold each kernel to the exact accesses it lists.
struct ElementAccessCounts {
    std::uint64_t reads;
    std::uint64_t writes;
    std::uint64_t readBytes;
    std::uint64_t writtenBytes;
};
inline ElementAccessCounts elementAccessCounts{};
inline void countElementRead(std::uint32_t bytes)
{
    ++elementAccessCounts.reads;
    elementAccessCounts.readBytes += bytes;
}
inline void countElementWrite(std::uint32_t bytes)
{
    ++elementAccessCounts.writes;
    elementAccessCounts.writtenBytes += bytes;
}
#else
inline void countElementRead(std::uint32_t /*bytes*/) {}
inline void countElementWrite(std::uint32_t /*bytes*/) {}
#endif

// The kernels touch their test arrays only through these two functions. Each
// call is one real memory access, carried out where it stands: the optimiser
// may not merge it with a neighbour, keep the element in a register across
// statements, hoist it out of its loop, vectorise it or drop it, although
// nothing ever reads the array after the kernel.

template <typename Elem>
inline Elem loadElem(const Elem* array, std::uint32_t index)
{
    countElementRead(sizeof(Elem));
    Elem value = *static_cast<const volatile Elem*>(array + index);
    // Hand an integer over in a register. Otherwise one compiler fuses the
    // load, the operation and the store into a single read-modify-write
    // instruction while another does not, and the two builds no longer issue
    // the same instructions for the same listed accesses.
    //
    // A narrow integer goes over in the form that puts no instruction of its
    // own on the element's chain from load to store. Where the load itself
    // sign-extends, that is the form its operations take, promoted to int.
    // Where the load zero-extends and a sign extension is one more
    // instruction, it goes over as loaded, and only the operations that need
    // its sign extend it.
    if constexpr (std::is_integral_v<Elem> && sizeof(Elem) < sizeof(int) &&
                  signExtendingNarrowLoads) {
        return keepPromotedInRegister(value);
    } else if constexpr (std::is_integral_v<Elem>) {
        keepInRegister(value);
    }
    return value;
}

template <typename Elem>
inline void storeElem(Elem* array, std::uint32_t index, Elem value)
{
    countElementWrite(sizeof(Elem));
    *static_cast<volatile Elem*>(array + index) = value;
}

inline Ext80 loadElem(const Ext80Slot* array, std::uint32_t index)
{
    countElementRead(10);
    return loadExt80(array + index);
}

inline void storeElem(Ext80Slot* array, std::uint32_t index, Ext80 value)
{
    countElementWrite(10);
    storeExt80(array + index, value);
}

}  // namespace tevu
