// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/slots.hpp"

namespace tevu {

enum class Family { shift, store, arith, alloc };

struct BatteryEntry {
    Family family;
    Slot slot;
};

constexpr std::uint32_t batteryLength = 22;

// The fixed order of the battery: position p (1-based) is batteryOrder[p - 1].
constexpr BatteryEntry batteryOrder[batteryLength] = {
    {Family::shift, Slot::int16},   {Family::shift, Slot::int32},   {Family::shift, Slot::long32},
    {Family::shift, Slot::int64},   {Family::store, Slot::int16},   {Family::store, Slot::int32},
    {Family::store, Slot::long32},  {Family::store, Slot::int64},   {Family::arith, Slot::int16},
    {Family::arith, Slot::int32},   {Family::arith, Slot::long32},  {Family::arith, Slot::int64},
    {Family::arith, Slot::float32}, {Family::arith, Slot::float64}, {Family::arith, Slot::ext80},
    {Family::alloc, Slot::int16},   {Family::alloc, Slot::int32},   {Family::alloc, Slot::long32},
    {Family::alloc, Slot::int64},   {Family::alloc, Slot::float32}, {Family::alloc, Slot::float64},
    {Family::alloc, Slot::ext80},
};

// Runs one kernel: `family` on `slot`, its memory released before it returns.
void runKernel(BatteryEntry entry);

// Runs the 22 kernels once, in battery order. Writes nothing.
void runBattery();

}  // namespace tevu
