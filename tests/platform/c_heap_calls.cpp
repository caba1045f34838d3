// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/c_heap_calls.hpp"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void __real_free(void* block);

namespace tevu::testing {

namespace {

// The bytes the C library gave the block, at least those asked for.
std::size_t usableSize(void* block)
{
#if defined(_WIN32)
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

CHeapCalls calls;
bool recording = false;
bool dirtying = false;

}  // namespace

void startRecording(std::size_t capacity, bool dirtyReleases)
{
    calls.callocCount = 0;
    calls.freeCount = 0;
    calls.callocs.clear();
    calls.frees.clear();
    calls.callocs.reserve(capacity);
    calls.frees.reserve(capacity);
    dirtying = dirtyReleases;
    recording = true;
}

const CHeapCalls& stopRecording()
{
    recording = false;
    dirtying = false;
    return calls;
}

}  // namespace tevu::testing

using namespace tevu::testing;

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size)
{
    void* block = __real_calloc(count, size);
    if (recording) {
        ++calls.callocCount;
        // Only within the reserved room: a push beyond it would allocate.
        if (calls.callocs.size() < calls.callocs.capacity()) {
            calls.callocs.push_back({count, size, block});
        }
    }
    return block;
}

extern "C" void __wrap_free(void* block)
{
    if (recording) {
        ++calls.freeCount;
        if (calls.frees.size() < calls.frees.capacity()) {
            calls.frees.push_back(block);
        }
    }
    if (dirtying && block != nullptr) {
        std::memset(block, releasedBlockFill, usableSize(block));
    }
    __real_free(block);
}
