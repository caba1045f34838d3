// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "step_floor.hpp"

#include <algorithm>

#include "kernels/alloc.hpp"
#include "kernels/arith.hpp"
#include "kernels/slots.hpp"
#include "kernels/store.hpp"

namespace tevu::bench {

namespace {

double cost(PrimitiveCosts& costs, Measure measure, Slot slot,
            Operation operation = Operation::none)
{
    return costs.cycles(Primitive{measure, slot, operation});
}

// The row loop carries nothing from one row to the next, and a row's chain
// (s read-modify-writes of each element) is short enough that the
// out-of-order window holds rows side by side: only the units bind.
StepFloor shiftFloor(Slot slot, PrimitiveCosts& costs)
{
    const double busiest =
        std::max({2 * cost(costs, Measure::load, slot), 2 * cost(costs, Measure::store, slot),
                  cost(costs, Measure::throughput, slot, Operation::shiftRight) +
                      cost(costs, Measure::throughput, slot, Operation::shiftLeft)});
    return {0.0, busiest};
}

// Stores of a constant: no value passes from one to the next.
StepFloor storeFloor(Slot slot, PrimitiveCosts& costs)
{
    return {0.0, cost(costs, Measure::store, slot)};
}

// The front element goes through an add and a multiply, the back element
// through a subtract and a divide, each read-modify-write finished in memory
// before the next: each element's chain is two forwardings and its two
// operations, and the counter's next value needs neither.
StepFloor arithFloor(Slot slot, PrimitiveCosts& costs)
{
    const double forwarding = cost(costs, Measure::forwarding, slot);
    const auto latency = [&](Operation operation) {
        return cost(costs, Measure::latency, slot, operation);
    };
    const auto throughput = [&](Operation operation) {
        return cost(costs, Measure::throughput, slot, operation);
    };
    const double front = 2 * forwarding + latency(Operation::add) + latency(Operation::mul);
    const double back = 2 * forwarding + latency(Operation::sub) + latency(Operation::div);
    const double busiest =
        std::max({4 * cost(costs, Measure::load, slot), 4 * cost(costs, Measure::store, slot),
                  throughput(Operation::add) + throughput(Operation::sub),
                  throughput(Operation::mul), throughput(Operation::div)});
    return {std::max(front, back), busiest};
}

// One block live at a time, each pair on its own: the mean of the cycle's
// fourteen pairs.
StepFloor allocFloor(Slot slot, PrimitiveCosts& costs)
{
    double total = 0;
    std::uint32_t pairs = 0;
    for (std::uint32_t count = 1; count <= allocCountLimit; count *= 2) {
        total += costs.cycles(Primitive{Measure::pair, slot, Operation::none, count});
        ++pairs;
    }
    return {0.0, total / pairs};
}

}  // namespace

std::uint64_t stepsPerRun(BatteryEntry entry)
{
    switch (entry.family) {
    case Family::shift: return std::uint64_t{rowCount} * slotSize(entry.slot);
    case Family::store: return std::uint64_t{rowCount} * storesPerRow;
    case Family::arith: return std::uint64_t{rowCount} * ((arithLastCounter + 1) / 2);
    case Family::alloc: {
        std::uint64_t pairs = 0;
        for (std::uint32_t count = 1; count <= allocCountLimit; count *= 2) {
            ++pairs;
        }
        return pairs * allocCycles;
    }
    }
    return 0;
}

StepFloor stepFloor(BatteryEntry entry, PrimitiveCosts& costs)
{
    switch (entry.family) {
    case Family::shift: return shiftFloor(entry.slot, costs);
    case Family::store: return storeFloor(entry.slot, costs);
    case Family::arith: return arithFloor(entry.slot, costs);
    case Family::alloc: return allocFloor(entry.slot, costs);
    }
    return {0.0, 0.0};
}

}  // namespace tevu::bench
