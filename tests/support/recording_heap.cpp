// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "support/recording_heap.hpp"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/heap.hpp"

namespace tevu::testing {

namespace {

HeapLog log;
// Keyed by the address handed out, because a release brings only the pointer and the count and
// size must be looked up.
std::map<void*, HeapRequest> liveBlocks;
unsigned char fillByte = 0;
bool refuseAll = false;

}  // namespace

void resetHeap(unsigned char fill, bool refuse)
{
    // Blocks still live are freed here, so a pointer obtained before the reset must be neither
    // used nor released after it.
    for (auto& [block, request] : liveBlocks) {
        std::free(block);
    }
    liveBlocks.clear();
    log = HeapLog{};
    fillByte = fill;
    refuseAll = refuse;
}

const HeapLog& heapLog() { return log; }

}  // namespace tevu::testing

namespace tevu {

using testing::HeapRequest;

void* heapAlloc(std::uint32_t count, std::uint32_t size)
{
    using namespace testing;
    // Logged before either failure return, so refused and failed requests are in the log too,
    // while the live count leaves them out.
    log.requests.push_back({count, size});
    if (refuseAll) {
        return nullptr;
    }
    // Widened before multiplying: with a 64-bit size_t, 65536 * 65536 gives 4294967296 instead of
    // wrapping to 0.
    const std::size_t bytes = std::size_t{count} * size;
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return nullptr;
    }
    std::memset(block, fillByte, bytes);
    liveBlocks.emplace(block, HeapRequest{count, size});
    ++log.live;
    if (log.live > log.mostLive) {
        log.mostLive = log.live;
    }
    return block;
}

void heapRelease(void* block)
{
    using namespace testing;
    ++log.releases;
    if (block == nullptr) {
        ++log.nullReleases;
        return;
    }
    const auto found = liveBlocks.find(block);
    if (found == liveBlocks.end()) {
        std::abort();  // released twice, or never allocated here
    }
    const HeapRequest request = found->second;
    // The contents have to be copied before the free below; 500000 elements of 2 bytes add a
    // 1000000-byte copy to the log.
    if (request.count == 500000) {
        const auto* first = static_cast<const unsigned char*>(block);
        log.releasedArrays.push_back(
            {request,
             std::vector<unsigned char>(first, first + std::size_t{request.count} * request.size)});
    }
    liveBlocks.erase(found);
    --log.live;
    std::free(block);
}

}  // namespace tevu
