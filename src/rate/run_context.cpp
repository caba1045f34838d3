// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/run_context.hpp"

#include <cstdio>
#include <cstdlib>

namespace tevu::rate {

std::string isoLocalTime(std::time_t moment)
{
    // Copied at once: both functions hand out one shared record.
    const std::tm* localRecord = std::localtime(&moment);
    // Null when the moment's year does not fit the calendar record.
    if (localRecord == nullptr) {
        return "not reported";
    }
    const std::tm local = *localRecord;
    const std::tm* utcRecord = std::gmtime(&moment);
    if (utcRecord == nullptr) {
        return "not reported";
    }
    const std::tm utc = *utcRecord;
    // The offset from the two calendars' difference, which is at most a day.
    long days = local.tm_yday - utc.tm_yday;
    // Across a new year tm_yday jumps: local 1 January is 0 and UTC 31 December 364, which gives
    // -364 where the true difference is 1.
    if (local.tm_year != utc.tm_year) {
        days = local.tm_year > utc.tm_year ? 1 : -1;
    }
    // In minutes. Local 20:30 against UTC 00:00 of the next day gives (-24 + 20) * 60 + 30 = -210,
    // printed as "-03:30".
    const long offset =
        ((days * 24 + local.tm_hour - utc.tm_hour) * 60 + local.tm_min - utc.tm_min);
    char text[64];
    // The sign is printed by itself, so hours and minutes are taken from the absolute value;
    // otherwise both would carry a minus.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text;
}

std::optional<SchedulerNode> schedulerFromEnvironment(const EnvironmentLookup& lookup)
{
    // A variable set to nothing counts as unset, for the job and step as well as for the names.
    const auto value = [&](const char* name) -> std::optional<std::string> {
        const char* text = lookup(name);
        if (text == nullptr || *text == '\0') {
            return std::nullopt;
        }
        return std::string{text};
    };
    // Slurm is asked first, so a Slurm node that itself runs in a pod is reported as Slurm.
    if (const std::optional<std::string> node = value("SLURMD_NODENAME")) {
        return SchedulerNode{"slurm", *node, value("SLURM_JOB_ID"), value("SLURM_STEP_ID")};
    }
    const std::optional<std::string> node = value("NODE_NAME");
    if (node && value("KUBERNETES_SERVICE_HOST")) {
        return SchedulerNode{"kubernetes", *node, std::nullopt, std::nullopt};
    }
    return std::nullopt;
}

}  // namespace tevu::rate
