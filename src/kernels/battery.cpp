// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/battery.hpp"

#include "kernels/alloc.hpp"
#include "kernels/arith.hpp"
#include "kernels/shift.hpp"
#include "kernels/store.hpp"

namespace tevu {

// Turns the battery's table into kernel calls: runBattery walks batteryOrder, and runKernel picks
// the kernel by family and passes the slot on.
void runKernel(BatteryEntry entry)
{
    switch (entry.family) {
    // A floating-point slot would do no work here; batteryOrder pairs shift with integer slots
    // only.
    case Family::shift: shiftKernel(entry.slot); break;
    case Family::store: storeKernel(entry.slot); break;
    case Family::arith: arithKernel(entry.slot); break;
    case Family::alloc: allocKernel(entry.slot); break;
    }
}

void runBattery()
{
    for (const BatteryEntry& entry : batteryOrder) {
        runKernel(entry);
    }
}

}  // namespace tevu
