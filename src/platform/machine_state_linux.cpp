// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The machine's state on Linux: /proc/stat, /proc/loadavg, /proc/cpuinfo,
// cpufreq and /sys/hypervisor under a root folder.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/machine_state.hpp"

namespace tevu {

namespace {

std::string pathUnder(const std::string& root, const std::string& path)
{
    return !root.empty() && root.back() == '/' ? root + path : root + "/" + path;
}

// The file's whole text; nothing when it cannot be read.
std::optional<std::string> readText(const std::string& path)
{
    std::ifstream file{path};
    if (!file.is_open()) {
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
    if (file.bad()) {
        return std::nullopt;
    }
    return text;
}

// The file's first word, as sysfs holds one value a file.
std::optional<std::string> readWord(const std::string& path)
{
    const std::optional<std::string> text = readText(path);
    std::string word;
    if (!text || !(std::istringstream{*text} >> word)) {
        return std::nullopt;
    }
    return word;
}

// A "cpuN" line of /proc/stat: user, nice, system, idle, iowait, irq,
// softirq and steal are the whole of the CPU's time (guest time is inside
// user time). An older kernel's shorter line lacks steal; it counts as 0.
bool readCpuLine(const std::string& name, std::istringstream& fields, CpuTime& time)
{
    if (name.size() < 4 || name.find_first_not_of("0123456789", 3) != std::string::npos) {
        return false;
    }
    time.cpu = static_cast<std::uint32_t>(std::strtoul(name.c_str() + 3, nullptr, 10));
    std::uint64_t value = 0;
    int count = 0;
    for (; count < 8 && fields >> value; ++count) {
        time.total += value;
        if (count == 7) {
            time.steal = value;
        }
    }
    return count >= 4;
}

void readStat(const std::string& root, MachineSnapshot& snapshot)
{
    const std::optional<std::string> text = readText(pathUnder(root, "proc/stat"));
    if (!text) {
        return;
    }
    std::istringstream lines{*text};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields{line};
        std::string name;
        fields >> name;
        if (name.compare(0, 3, "cpu") == 0 && name.size() > 3) {
            CpuTime time;
            if (readCpuLine(name, fields, time)) {
                snapshot.cpuTimes.push_back(time);
            }
        } else if (name == "procs_running") {
            std::uint32_t running = 0;
            if (fields >> running) {
                snapshot.runnableTasks = running;
            }
        }
    }
    std::sort(snapshot.cpuTimes.begin(), snapshot.cpuTimes.end(),
              [](const CpuTime& left, const CpuTime& right) { return left.cpu < right.cpu; });
}

void readLoad(const std::string& root, MachineSnapshot& snapshot)
{
    const std::optional<std::string> text = readText(pathUnder(root, "proc/loadavg"));
    double load = 0;
    if (text && std::istringstream{*text} >> load && load >= 0) {
        snapshot.loadAverage = load;
    }
}

void readFrequencyPolicy(const std::string& root, MachineSnapshot& snapshot)
{
    const std::string cpuRoot = pathUnder(root, "sys/devices/system/cpu/");
    std::set<std::string> governors;
    for (const CpuTime& time : snapshot.cpuTimes) {
        const std::optional<std::string> governor =
            readWord(cpuRoot + "cpu" + std::to_string(time.cpu) + "/cpufreq/scaling_governor");
        if (governor) {
            governors.insert(*governor);
        }
    }
    if (!governors.empty()) {
        std::string joined;
        for (const std::string& governor : governors) {
            joined += joined.empty() ? governor : " " + governor;
        }
        snapshot.governor = joined;
    }
    if (const std::optional<std::string> boost = readWord(cpuRoot + "cpufreq/boost")) {
        snapshot.boost = *boost != "0";
    } else if (const std::optional<std::string> noTurbo =
                   readWord(cpuRoot + "intel_pstate/no_turbo")) {
        snapshot.boost = *noTurbo == "0";
    }
}

}  // namespace

bool machineStateReported() { return true; }

MachineSnapshot readMachineSnapshot(const std::string& root)
{
    MachineSnapshot snapshot;
    readStat(root, snapshot);
    readLoad(root, snapshot);
    readFrequencyPolicy(root, snapshot);
    return snapshot;
}

// A hypervisor that says so in /sys/hypervisor/type (Xen, and others that
// fill it); else x86's "hypervisor" flag, which every x86 hypervisor sets
// and bare metal never does. Other processors' /proc/cpuinfo has no such
// flag: there, without /sys/hypervisor, the answer is not known.
std::optional<bool> readHypervisor(const std::string& root)
{
    if (readWord(pathUnder(root, "sys/hypervisor/type"))) {
        return true;
    }
    const std::optional<std::string> cpuinfo = readText(pathUnder(root, "proc/cpuinfo"));
    if (!cpuinfo) {
        return std::nullopt;
    }
    std::istringstream lines{*cpuinfo};
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 5, "flags") != 0) {
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::istringstream flags{line.substr(colon + 1)};
        std::string flag;
        while (flags >> flag) {
            if (flag == "hypervisor") {
                return true;
            }
        }
        return false;
    }
    return std::nullopt;
}

}  // namespace tevu
