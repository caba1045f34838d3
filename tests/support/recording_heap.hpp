// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// A heap for the tests, linked in place of the C library one: it records every
// request, keeps a copy of each test array as it is released, tracks how many
// blocks are live, and can fill blocks with a marker byte or refuse them.

#include <cstdint>
#include <vector>

namespace tevu::testing {

struct HeapRequest {
    std::uint32_t count;
    std::uint32_t size;
};

struct ReleasedArray {
    HeapRequest request;
    std::vector<unsigned char> bytes;  // the block's contents when it was released
};

struct HeapLog {
    std::vector<HeapRequest> requests;
    std::vector<ReleasedArray> releasedArrays;  // blocks of 500000 elements only
    std::uint32_t live = 0;
    std::uint32_t mostLive = 0;
    std::uint32_t releases = 0;  // every call, null blocks included
    std::uint32_t nullReleases = 0;
};

// Starts a fresh log. `fill` is the byte that new blocks hold (0 for a real
// zero fill, anything else to see which bytes a kernel wrote); with `refuse`,
// every allocation fails.
void resetHeap(unsigned char fill = 0, bool refuse = false);

const HeapLog& heapLog();

}  // namespace tevu::testing
