// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rate/copies.hpp"
#include "rate/readings.hpp"

namespace tevu::rate {

// One copy of a step as the report shows it.
struct CopyRecord {
    std::uint32_t copy;  // 1 to the step's copy count
    std::uint32_t cpu;   // the CPU it was pinned to
    Readings readings;
};

// A step that ran to its end, or why it did not.
struct StepResult {
    std::vector<CopyRecord>
        copies;           // in the order of the CPUs; all of them when `failure` is empty
    std::string failure;  // the message naming the copy, its CPU and the cause
    int signal = 0;       // the signal that ended the step, or 0
};

// Turns a step's run into its copies, or into the message of its first
// failure: "copy 3 of 4 on CPU 5 was killed by SIGKILL", "the single copy
// on CPU 0: cannot allocate a test array of ...". `single` names the copy
// that runs alone.
StepResult judgeStep(const std::vector<std::uint32_t>& cpus, bool single, const StepRun& run);

}  // namespace tevu::rate
