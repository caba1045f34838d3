// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Each kernel's step, and the fewest cycles this core's units allow for it,
// put together from the costs of primitives that tevu-bench measures on the
// machine (primitive_probes.hpp). docs/benchmarks.md maps each kernel's
// instruction sequence to these primitives.

#include <cstdint>

#include "kernels/battery.hpp"

namespace tevu::bench {

// What a primitive measures, in cycles:
//   forwarding:  one element's load, store and reload at the same place, one
//                after another (store-to-load forwarding with its load);
//   latency:     one operation whose operand is the one before's result;
//   throughput:  one of many independent operations (reciprocal throughput);
//   load, store: one of many independent element loads or stores;
//   pair:        one allocation of `count` elements and its release.
enum class Measure { forwarding, latency, throughput, load, store, pair };
enum class Operation { none, shiftRight, shiftLeft, add, sub, mul, div };

struct Primitive {
    Measure measure;
    Slot slot;
    Operation operation = Operation::none;
    std::uint32_t count = 0;
};

// The cost of each primitive in cycles: measured on the machine, or a test's
// table.
class PrimitiveCosts {
public:
    virtual double cycles(const Primitive& primitive) = 0;

protected:
    ~PrimitiveCosts() = default;
};

// A step's floor: the latency of the chain its loop carries from one step to
// the next, and the cycles of its busiest unit.
struct StepFloor {
    double chain;
    double busiest;
};

// The floor is the larger of the two.
inline double floorCycles(const StepFloor& floor)
{
    return floor.chain > floor.busiest ? floor.chain : floor.busiest;
}

// One step of each family, whose cycles tevu-bench reports:
//   shift: one distance of a row, the front element's right shift and the
//          back element's left shift, each a read-modify-write;
//   store: one store;
//   arith: one counter j of a row, its four read-modify-writes;
//   alloc: one allocation and its release.
// The steps of one kernel run: 10000 x s for shift on an s-byte slot,
// 100000000 for store, 50000000 for arith, 140000 for alloc.
std::uint64_t stepsPerRun(BatteryEntry entry);

StepFloor stepFloor(BatteryEntry entry, PrimitiveCosts& costs);

}  // namespace tevu::bench
