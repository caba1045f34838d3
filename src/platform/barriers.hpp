// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The one home of the compiler barriers that keep the benchmark's work from
// being optimised away. Each is an empty assembler statement: it emits no
// instruction, but the compiler must assume it reads or changes what it names.

namespace tevu {

// The value must be in a register at this point, and may have changed there:
// the compiler can neither fold the computation that produced it into the
// instruction that consumes it nor assume what it holds afterwards.
template <typename T>
inline void keepInRegister(T& value)
{
    asm("" : "+r"(value));
}

// The block escapes to code the compiler cannot see, which may read or write
// any memory. An allocation whose block escapes is never elided, even when
// link-time optimisation inlines the allocator's caller.
inline void escape(const void* block) { asm volatile("" : : "r"(block) : "memory"); }

// Every pending store is done before this point and every later load reads
// memory afresh.
inline void memoryFence() { asm volatile("" : : : "memory"); }

}  // namespace tevu
