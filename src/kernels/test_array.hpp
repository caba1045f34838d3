#pragma once

#include <cstdint>

namespace tevu {

// The zero-filled test array of one kernel: testArrayLength elements of
// `slotSize` bytes. When the heap cannot supply it the run stops with a
// message on standard error and status 1; no kernel ever sees a null array.
void* acquireTestArray(std::uint32_t slotSize);
void releaseTestArray(void* array);

}  // namespace tevu
