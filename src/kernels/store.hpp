#pragma once

#include <cstdint>

#include "kernels/access.hpp"
#include "kernels/slots.hpp"

namespace tevu {

// Stores zero, the slot's full width, into the same front element 10000 times
// per row. Integer slots only.
void storeKernel(Slot slot);

constexpr std::uint32_t storesPerRow = 10000;

template <typename Elem>
inline void storeRow(Elem* array, std::uint32_t front)
{
    for (std::uint32_t count = 0; count < storesPerRow; ++count) {
        storeElem(array, front, Elem{0});
    }
}

}  // namespace tevu
