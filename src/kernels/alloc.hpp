// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "kernels/slots.hpp"

namespace tevu {

// Heap churn: 10000 cycles, each allocating and at once releasing zero-filled
// blocks of 1, 2, 4, ..., 8192 elements of the slot's size. Every slot.
void allocKernel(Slot slot);

constexpr std::uint32_t allocCycles = 10000;
constexpr std::uint32_t allocCountLimit = 9999;

// One cycle: 14 allocation-and-release pairs, one block live at a time.
void allocCycle(std::uint32_t elementSize);

}  // namespace tevu
