// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string_view>

#include "kernels/battery.hpp"

namespace tevu::bench {

// The names of a kernel's two counters. The array kernels' work is counted in
// element accesses ("accesses_per_second", "ns_per_access"), the churn
// kernels' in allocation-and-release pairs ("pairs_per_second", "ns_per_pair").
std::string_view perSecondCounterName(Family family);
std::string_view perUnitCounterName(Family family);

// The name of the counter that reports one kernel run's listed work, the
// figure both rates are taken against: "accesses" or "pairs".
std::string_view workCounterName(Family family);

// The listed work of one kernel run, in accesses or pairs, each read and each
// write counted as one access:
//   shift on an s-byte slot: 10000 rows x s distances x 2 read-modify-writes
//                            x 2 accesses                         = 40000 x s
//   store:                   10000 rows x 10000 writes            = 100000000
//   arith:                   10000 rows x 5000 counters x 4 read-modify-writes
//                            x 2 accesses                         = 400000000
//   alloc:                   10000 cycles x 14 pairs (blocks of 1, 2, 4, ...,
//                            8192 elements)                       = 140000
// The test array's own allocation, zero fill and release are part of every
// array kernel's run but not of its listed work.
constexpr std::uint64_t listedWork(BatteryEntry entry)
{
    switch (entry.family) {
    case Family::shift: return std::uint64_t{10000} * slotSize(entry.slot) * 2 * 2;
    case Family::store: return std::uint64_t{10000} * 10000;
    case Family::arith: return std::uint64_t{10000} * 5000 * 4 * 2;
    case Family::alloc: return std::uint64_t{10000} * 14;
    }
    return 0;
}

}  // namespace tevu::bench
