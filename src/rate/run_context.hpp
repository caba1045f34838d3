// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace tevu::rate {

// `moment` as local time in ISO 8601 with the offset from UTC:
// "2026-11-01T02:11:38+01:00".
std::string isoLocalTime(std::time_t moment);

// The scheduler that started the run and its name for the node, beside the
// host's own name: several scheduler nodes may share one host.
struct SchedulerNode {
    std::string name;                   // "slurm" or "kubernetes"
    std::string nodeName;               // SLURMD_NODENAME; NODE_NAME
    std::optional<std::string> jobId;   // Slurm's SLURM_JOB_ID
    std::optional<std::string> stepId;  // Slurm's SLURM_STEP_ID
};

// A variable of the environment, null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The scheduler as the environment tells it: Slurm when SLURMD_NODENAME is
// set, with its job and step where those are; else Kubernetes when NODE_NAME
// is set in a pod (KUBERNETES_SERVICE_HOST, which every pod has, is set
// too: other tools set a NODE_NAME of their own). Nothing otherwise, nor
// for an empty name.
std::optional<SchedulerNode> schedulerFromEnvironment(const EnvironmentLookup& lookup);

}  // namespace tevu::rate
