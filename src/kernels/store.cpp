// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/store.hpp"

#include "kernels/test_array.hpp"

namespace tevu {

namespace {

// Out of line, one function per slot, so that a profiler attributes each
// kernel's accesses to it alone.
template <Slot S>
[[gnu::noinline]] void storeArray()
{
    runRows<S>([](auto* array, std::uint32_t frontIndex) { storeRow(array, frontIndex); });
}

}  // namespace

void storeKernel(Slot slot)
{
    switch (slot) {
    case Slot::int16: storeArray<Slot::int16>(); break;
    case Slot::int32: storeArray<Slot::int32>(); break;
    case Slot::long32: storeArray<Slot::long32>(); break;
    case Slot::int64: storeArray<Slot::int64>(); break;
    case Slot::float32:
    case Slot::float64:
    case Slot::ext80: break;  // stores are measured on the integer slots only
    }
}

}  // namespace tevu
