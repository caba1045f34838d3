// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The floor's combination rule on tables of made-up primitive costs, each
// kernel's steps against its listed work, and the cycles and the clock as
// the report gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "cycle_counters.hpp"
#include "kernel_description.hpp"
#include "step_floor.hpp"

namespace {

using tevu::BatteryEntry;
using tevu::batteryOrder;
using tevu::Family;
using tevu::Slot;
using tevu::bench::Measure;
using tevu::bench::Operation;
using tevu::bench::Primitive;

// Made-up costs: each primitive's entry in the table, times the slot's
// width in bytes, so that a primitive asked of the wrong slot costs
// something else; a pair costs its block's element count. Every primitive
// the floor asks for is recorded.
class TableCosts final : public tevu::bench::PrimitiveCosts {
public:
    using Key = std::tuple<Measure, Operation>;
    explicit TableCosts(std::map<Key, double> table) : table_{std::move(table)} {}

    double cycles(const Primitive& primitive) override
    {
        asked_.push_back(primitive);
        if (primitive.measure == Measure::pair) {
            return primitive.count;
        }
        return table_.at({primitive.measure, primitive.operation}) * tevu::slotSize(primitive.slot);
    }

    // Whether every primitive the floor asked for was of `slot`.
    [[nodiscard]] bool askedOnly(Slot slot) const
    {
        return std::all_of(asked_.begin(), asked_.end(),
                           [slot](const Primitive& primitive) { return primitive.slot == slot; });
    }

private:
    std::map<Key, double> table_;
    std::vector<Primitive> asked_;
};

// Costs per byte of the slot's width; the int32 slot is 4 bytes wide.
std::map<TableCosts::Key, double> arithCosts(double forwarding, double latencyAddSub,
                                             double latencyMul, double latencyDiv, double load,
                                             double store, double throughputDiv)
{
    return {
        {{Measure::forwarding, Operation::none}, forwarding},
        {{Measure::latency, Operation::add}, latencyAddSub},
        {{Measure::latency, Operation::sub}, latencyAddSub},
        {{Measure::latency, Operation::mul}, latencyMul},
        {{Measure::latency, Operation::div}, latencyDiv},
        {{Measure::throughput, Operation::add}, 0.25},
        {{Measure::throughput, Operation::sub}, 0.25},
        {{Measure::throughput, Operation::mul}, 1},
        {{Measure::throughput, Operation::div}, throughputDiv},
        {{Measure::load, Operation::none}, load},
        {{Measure::store, Operation::none}, store},
    };
}

TEST(StepFloor, ArithIsItsLongerElementChainOrItsBusiestUnit)
{
    struct Case {
        const char* what;
        std::map<TableCosts::Key, double> costs;
        double chain;
        double busiest;
    };
    // Per byte; the slot is int32, so every cost is four times these.
    const Case cases[] = {
        // back: 2 x 1 + 0.25 + 3 = 5.25; front: 2 x 1 + 0.25 + 0.5 = 2.75
        {"the back element's divide binds", arithCosts(1, 0.25, 0.5, 3, 0.125, 0.25, 1), 21, 4},
        // front: 2 x 1 + 0.25 + 4 = 6.25; back: 2 x 1 + 0.25 + 0.5 = 2.75
        {"the front element's multiply binds", arithCosts(1, 0.25, 4, 0.5, 0.125, 0.25, 1), 25, 4},
        // four stores of 2: 8 per byte; the chain is 2 x 0.25 + 2 x 0.25 = 1
        {"the stores bind", arithCosts(0.25, 0.25, 0.25, 0.25, 0.5, 2, 1), 4, 32},
        // four loads of 1.5: 6 per byte
        {"the loads bind", arithCosts(0.25, 0.25, 0.25, 0.25, 1.5, 0.5, 1), 4, 24},
        // one divide's throughput of 7 per byte
        {"the divider binds", arithCosts(0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 7), 4, 28},
    };
    for (const auto& c : cases) {
        TableCosts costs{c.costs};
        const auto floor = tevu::bench::stepFloor({Family::arith, Slot::int32}, costs);
        EXPECT_DOUBLE_EQ(floor.chain, c.chain) << c.what;
        EXPECT_DOUBLE_EQ(floor.busiest, c.busiest) << c.what;
        EXPECT_DOUBLE_EQ(tevu::bench::floorCycles(floor), std::max(c.chain, c.busiest)) << c.what;
        EXPECT_TRUE(costs.askedOnly(Slot::int32)) << c.what;
    }
}

TEST(StepFloor, ShiftStoreAndAllocAreTheirBusiestUnit)
{
    const std::map<TableCosts::Key, double> table = {
        {{Measure::load, Operation::none}, 1},
        {{Measure::store, Operation::none}, 3},
        {{Measure::throughput, Operation::shiftRight}, 2},
        {{Measure::throughput, Operation::shiftLeft}, 5},
    };
    struct Case {
        BatteryEntry entry;
        double busiest;
    };
    const Case cases[] = {
        // int64 (8 bytes): two loads 16, two stores 48, the shifts 56
        {{Family::shift, Slot::int64}, 56},
        // int16 (2 bytes): one store
        {{Family::store, Slot::int16}, 6},
        // the mean of the fourteen blocks' counts 1, 2, ..., 8192
        {{Family::alloc, Slot::float64}, 16383.0 / 14},
    };
    for (const auto& c : cases) {
        TableCosts costs{table};
        const auto floor = tevu::bench::stepFloor(c.entry, costs);
        EXPECT_EQ(floor.chain, 0.0);
        EXPECT_DOUBLE_EQ(tevu::bench::floorCycles(floor), c.busiest);
        EXPECT_TRUE(costs.askedOnly(c.entry.slot));
    }

    // The shifts count once their units are slower than two stores.
    TableCosts slowStores{{{{Measure::load, Operation::none}, 1},
                           {{Measure::store, Operation::none}, 9},
                           {{Measure::throughput, Operation::shiftRight}, 2},
                           {{Measure::throughput, Operation::shiftLeft}, 5}}};
    EXPECT_DOUBLE_EQ(
        tevu::bench::floorCycles(tevu::bench::stepFloor({Family::shift, Slot::int32}, slowStores)),
        72);
}

// A step is 4 accesses of shift (two read-modify-writes), 1 of store, 8 of
// arith (four read-modify-writes) and one pair of alloc: every kernel's
// steps make its listed work.
TEST(StepFloor, EveryKernelsStepsMakeItsListedWork)
{
    const std::map<Family, std::uint64_t> workPerStep = {
        {Family::shift, 4}, {Family::store, 1}, {Family::arith, 8}, {Family::alloc, 1}};
    for (const BatteryEntry& entry : batteryOrder) {
        EXPECT_EQ(tevu::bench::stepsPerRun(entry) * workPerStep.at(entry.family),
                  tevu::bench::listedWork(entry))
            << static_cast<int>(entry.family) << "/" << static_cast<int>(entry.slot);
    }
}

TEST(CycleCounters, CyclesTimesStepsOverTheClockIsTheRunsTime)
{
    // 2 ms at 3000 MHz over 1500 steps: 4000 cycles a step.
    EXPECT_DOUBLE_EQ(tevu::bench::cyclesPerStep(0.002, 1500, 3000), 4000);
    EXPECT_DOUBLE_EQ(tevu::bench::cyclesPerStep(0.5, 5e7, 4200) * 5e7 / 4200, 0.5e6);
}

TEST(CycleCounters, TheClockMovesPastThreePerCent)
{
    struct Case {
        double before;
        double after;
        bool moved;
    };
    const Case cases[] = {
        {3000, 3000, false}, {3000, 3089, false}, {3000, 3091, true}, {3000, 2911, false},
        {3000, 2909, true},  {0, 3000, false},  // no clock before: nothing to compare
        {3000, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tevu::bench::clockMoved(c.before, c.after), c.moved)
            << c.before << " then " << c.after;
    }
    EXPECT_EQ(tevu::bench::clockMovedWarning(3000, 3300),
              "the clock was 3000 MHz before the benchmarks and 3300 MHz after, 10.0% apart: "
              "the cycles per step are taken at the first");
    EXPECT_EQ(tevu::bench::clockText(4512.34), "4512.3");
    EXPECT_EQ(tevu::bench::clockText(0), "not reported");
}

}  // namespace
