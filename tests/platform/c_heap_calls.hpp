// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The C library's calloc and free as this test binary sees them: the binary
// is linked with -Wl,--wrap=calloc,--wrap=free, so every call that its own
// code (the platform's heap unit included) makes to either goes through a
// counter first. Calls made inside other shared libraries are not seen.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tevu::testing {

struct CallocCall {
    std::size_t count;
    std::size_t size;
    void* block;
};

struct CHeapCalls {
    std::size_t callocCount = 0;  // every call while recording
    std::size_t freeCount = 0;
    std::vector<CallocCall> callocs;  // the first calls, in order, as many as there is room for
    std::vector<void*> frees;         // the blocks handed to free, likewise
};

// Starts recording with room for `capacity` calls of each kind, so that the
// record itself allocates nothing while it records. With `dirtyReleases`,
// every block that reaches free is first filled with releasedBlockFill up to
// its usable size.
void startRecording(std::size_t capacity, bool dirtyReleases = false);
// Stops recording and returns what was recorded.
const CHeapCalls& stopRecording();

// What a released block holds when dirtied: whatever the allocator hands back
// from its free lists is then dirty unless it is zero-filled again.
constexpr unsigned char releasedBlockFill = 0xA5;

}  // namespace tevu::testing
