// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A WASI program that shows the stack guard at work, for
// wasi_stack_guard_check.cmake:
//   wasi_stack_guard_probe guard      prints the guard in hexadecimal
//   wasi_stack_guard_probe mismatch   returns from a protected frame whose
//                                     canary no longer matches the guard
// The mismatch changes the guard, not the canary: the same comparison fails
// as after an overflow, without an overflow's undefined behaviour.

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier)

namespace {

// A local array gives the frame a canary (-fstack-protector-strong).
[[gnu::noinline]] void protectedFrame(const char* text)
{
    volatile char copy[32] = {};
    for (std::size_t k = 0; k < sizeof copy - 1 && text[k] != '\0'; ++k) {
        copy[k] = text[k];
    }
    __stack_chk_guard ^= 0x100;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
        std::printf("%08lx\n", static_cast<unsigned long>(__stack_chk_guard));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "mismatch") == 0) {
        protectedFrame(argv[1]);
        std::printf("the protected frame returned\n");
        return 0;
    }
    std::fprintf(stderr, "usage: wasi_stack_guard_probe guard|mismatch\n");
    return 2;
}
