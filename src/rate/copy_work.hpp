// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>

namespace tevu::rate {

// The work a copy counted of its own battery. tevu-rate counts nothing
// (copy_work.cpp); the test build that runs the counted kernels on the
// recording heap fills it in, so that a test can hold every copy to the
// battery's listed work. A report carries it only when it was counted.
struct CopyWork {
    std::uint64_t elementReads;
    std::uint64_t elementWrites;
    std::uint64_t readBytes;
    std::uint64_t writtenBytes;
    std::uint64_t heapAllocations;
    std::uint64_t heapReleases;
    std::uint64_t requestedBytes;  // the sum of count x size over the allocations
    std::uint64_t blocksLive;      // blocks still allocated after the battery
};

std::optional<CopyWork> countedWork();

}  // namespace tevu::rate
