// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The stack protector's guard value and failure routine for WASI, where the
// C library (wasi-libc) has neither; glibc, musl and the other targets' C
// libraries supply both. The WASI build compiles every function with a local
// array or a taken address with a canary, as the Linux builds do
// (-fstack-protector-strong): those locals live in linear memory, on the
// stack the compiler keeps there, where an overflowing store can reach the
// caller's. The return addresses themselves are on the engine's own stack,
// out of every store's reach, so the canary guards data here, not control.
// compiler-rt's builtins for wasm32 are built with the canary too and need
// the same two symbols.

#include <wasi/api.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// NOLINTBEGIN(bugprone-reserved-identifier): the names are the compiler's,
// which it reads and calls in every protected frame.
extern "C" {

std::uintptr_t __stack_chk_guard = 0;

// A frame's canary no longer matches the guard: its stack was overwritten.
// Nothing of that frame can be trusted, so the program says so and traps at
// once, without unwinding or running exit handlers.
[[noreturn]] void __stack_chk_fail()
{
    std::fputs("tevu: stack smashing detected\n", stderr);
    __builtin_trap();
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// The guard is drawn from WASI's random source by a constructor of the
// earliest priority a program may give, ahead of every constructor of the
// default priority and of main, so before any protected frame of tevu's
// runs; the frames live at that moment (_start and the constructor calls)
// have no canary, and this one may not have one either: it would be checked
// against the guard it changed. The guard's lowest byte is zero, as glibc's
// is: a string copied past its array ends at a zero byte, so it cannot
// write the canary back whole.
[[gnu::constructor(101), clang::no_stack_protector]] void seedStackGuard()
{
    std::uintptr_t seed = 0;
    if (__wasi_random_get(reinterpret_cast<std::uint8_t*>(&seed), sizeof seed) != 0) {
        std::fputs("tevu: the system gives no random value for the stack guard\n", stderr);
        std::exit(1);
    }
    __stack_chk_guard = seed & ~std::uintptr_t{0xFF};
}

}  // namespace
