// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/slots.hpp"

namespace tevu {

// The zero-filled test array of one kernel: testArrayLength elements of
// `elementSize` bytes. When the heap cannot supply it the run stops with a
// message on standard error and status 1; no kernel ever sees a null array.
void* acquireTestArray(std::uint32_t elementSize);
void releaseTestArray(void* array);

// The life of an array kernel on slot S: acquire its test array, run `row`
// for the front indices 0 to rowCount - 1, release the array.
template <Slot S, typename Row>
void runRows(Row row)
{
    auto* array = static_cast<SlotElem<S>*>(acquireTestArray(slotSize(S)));
    for (std::uint32_t frontIndex = 0; frontIndex < rowCount; ++frontIndex) {
        row(array, frontIndex);
    }
    releaseTestArray(array);
}

}  // namespace tevu
