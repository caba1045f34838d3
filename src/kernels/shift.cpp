// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/shift.hpp"

#include "kernels/test_array.hpp"

namespace tevu {

namespace {

// Out of line, one function per slot, so that a profiler attributes each
// kernel's accesses to it alone.
template <Slot S>
[[gnu::noinline]] void shiftArray()
{
    runRows<S>([](auto* array, std::uint32_t frontIndex) { shiftRow(array, frontIndex); });
}

}  // namespace

void shiftKernel(Slot slot)
{
    switch (slot) {
    case Slot::int16: shiftArray<Slot::int16>(); break;
    case Slot::int32: shiftArray<Slot::int32>(); break;
    case Slot::long32: shiftArray<Slot::long32>(); break;
    case Slot::int64: shiftArray<Slot::int64>(); break;
    case Slot::float32:
    case Slot::float64:
    case Slot::ext80: break;  // shifts are defined on the integer slots only
    }
}

}  // namespace tevu
