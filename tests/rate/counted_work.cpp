// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The work each copy of tevu_rate_counted did: tevu-rate with the kernels
// built to count every element access (TEVU_COUNT_ACCESSES) and the recording
// heap in place of the C library's, so that a test can hold every copy, and
// the single copy, to the battery's listed work.

#include "kernels/access.hpp"
#include "rate/copy_work.hpp"
#include "support/recording_heap.hpp"

namespace tevu::rate {

std::optional<CopyWork> countedWork()
{
    const testing::HeapLog& log = testing::heapLog();
    CopyWork work{};
    work.elementReads = elementAccessCounts.reads;
    work.elementWrites = elementAccessCounts.writes;
    work.readBytes = elementAccessCounts.readBytes;
    work.writtenBytes = elementAccessCounts.writtenBytes;
    work.heapAllocations = log.requests.size();
    work.heapReleases = log.releases;
    for (const testing::HeapRequest& request : log.requests) {
        work.requestedBytes += std::uint64_t{request.count} * request.size;
    }
    work.blocksLive = log.live;
    return work;
}

}  // namespace tevu::rate
