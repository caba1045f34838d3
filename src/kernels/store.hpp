// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/access.hpp"
#include "kernels/slots.hpp"

namespace tevu {

// Stores zero, the slot's full width, into the same front element 10000 times
// per row. Integer slots only.
void storeKernel(Slot slot);

constexpr std::uint32_t storesPerRow = 10000;

// Unrolled so that the loop branch, taken once per eight stores, stays off the
// critical path and the stores run at the processor's store throughput. Every
// store is still issued on its own.
template <typename Elem>
inline void storeRow(Elem* array, std::uint32_t frontIndex)
{
    static_assert(storesPerRow % 8 == 0);
#pragma GCC unroll 8
    for (std::uint32_t count = 0; count < storesPerRow; ++count) {
        storeElem(array, frontIndex, Elem{0});
    }
}

}  // namespace tevu
