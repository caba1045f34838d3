// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The primitives of step_floor.hpp, measured on this machine with short probe
// loops built from the kernels' own element accesses and operations, each
// timed until it lasts long enough for the clock and taken at its fastest.

#include <map>
#include <tuple>

#include "step_floor.hpp"

namespace tevu::bench {

class MeasuredPrimitives final : public PrimitiveCosts {
public:
    // Cycles are microseconds times `clockMHz`, the clock of the CPU the
    // probes run on.
    explicit MeasuredPrimitives(double clockMHz) : clockMHz_{clockMHz} {}

    // Each primitive is measured the first time it is asked for.
    double cycles(const Primitive& primitive) override;

private:
    double clockMHz_;
    std::map<std::tuple<Measure, Slot, Operation, std::uint32_t>, double> measured_;
};

}  // namespace tevu::bench
