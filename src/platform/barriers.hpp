// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The one home of the compiler barriers that keep the benchmark's work from
// being optimised away. Each is an empty assembler statement: it emits no
// instruction, but the compiler must assume it reads or changes what it names.

#include <limits>

#if !defined(TEVU_SIGN_EXTENDING_NARROW_LOADS)
#error "the build defines TEVU_SIGN_EXTENDING_NARROW_LOADS as 0 or 1"
#endif

namespace tevu {

// Whether this target's compiler loads a narrow integer from a volatile
// location sign-extended in the load instruction itself (src/CMakeLists.txt).
inline constexpr bool signExtendingNarrowLoads = TEVU_SIGN_EXTENDING_NARROW_LOADS != 0;

// The value must be in a register at this point, and may have changed there:
// the compiler can neither fold the computation that produced it into the
// instruction that consumes it nor assume what it holds afterwards.
template <typename T>
inline void keepInRegister(T& value)
{
    asm("" : "+r"(value));
}

// keepInRegister for an integer narrower than int, handed over as int, the
// form every operation on it takes after the integer promotions. The register
// then holds the value as its load extended it (movswl), and the compiler may
// assume one thing of it afterwards: that it still fits its type, as the empty
// statement leaves it. Handed over at its own width, the value comes back with
// its upper bits unknown, and where an operation needs its sign (a division,
// a right shift) the compiler extends it again in an instruction of its own.
template <typename Narrow>
inline Narrow keepPromotedInRegister(Narrow value)
{
    static_assert(sizeof(Narrow) < sizeof(int), "wider integers are handed over as they are");
    auto promoted = +value;
    asm("" : "+r"(promoted));
    if (promoted < std::numeric_limits<Narrow>::min() ||
        promoted > std::numeric_limits<Narrow>::max()) {
        __builtin_unreachable();
    }
    return static_cast<Narrow>(promoted);
}

// The block escapes to code the compiler cannot see, which may read or write
// any memory. An allocation whose block escapes is never elided, even when
// link-time optimisation inlines the allocator's caller.
inline void escape(const void* block) { asm volatile("" : : "r"(block) : "memory"); }

// Every pending store is done before this point and every later load reads
// memory afresh.
inline void memoryFence() { asm volatile("" : : : "memory"); }

}  // namespace tevu
