// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/arith.hpp"

#include "kernels/test_array.hpp"

namespace tevu {

namespace {

// Out of line, one function per slot, so that a profiler attributes each
// kernel's accesses to it alone.
template <Slot S>
[[gnu::noinline]] void arithArray()
{
    runRows<S>([](auto* array, std::uint32_t frontIndex) { arithRow(array, frontIndex); });
}

}  // namespace

void arithKernel(Slot slot)
{
    switch (slot) {
    case Slot::int16: arithArray<Slot::int16>(); break;
    case Slot::int32: arithArray<Slot::int32>(); break;
    case Slot::long32: arithArray<Slot::long32>(); break;
    case Slot::int64: arithArray<Slot::int64>(); break;
    case Slot::float32: arithArray<Slot::float32>(); break;
    case Slot::float64: arithArray<Slot::float64>(); break;
    case Slot::ext80: arithArray<Slot::ext80>(); break;
    }
}

}  // namespace tevu
