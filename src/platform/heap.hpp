// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace tevu {

// Zero-filled block of `count` elements of `size` bytes, or null when the heap
// cannot supply it. The call always reaches the C library's allocator: the
// block is never elided, even when the caller never touches it.
void* heapAlloc(std::uint32_t count, std::uint32_t size);

// Returns a block obtained from heapAlloc; a null block is ignored.
void heapRelease(void* block);

}  // namespace tevu
