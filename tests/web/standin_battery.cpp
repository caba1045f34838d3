// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The battery of the page's stand-in for tevu.wasm: tevu's own main, clock
// and output (src/tevu.cpp) with no kernel run, so that a run in the page
// takes as long as the page test's controlled clock says. In place of the
// kernels it checks the random bytes the page gave the program against the
// stream the page test's worker puts in crypto.getRandomValues
// (controlled_worker.js): the stack guard's four, then a draw of 8 bytes and
// one of more than three times the 65536 bytes that getRandomValues fills a
// call. A byte out of its place in the stream, a byte not filled or one
// written past the end of a draw ends the run with status 1 and says which.

#include <wasi/api.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernels/battery.hpp"
#include "platform/output.hpp"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the guard the compiler reads.
extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// The controlled stream's byte at `position`, counted from a run's start;
// controlled_worker.js computes the same.
std::uint8_t streamByte(std::uint32_t position)
{
    return static_cast<std::uint8_t>((position * 2654435761u) >> 24);
}

constexpr std::size_t largeDraw = 3 * 65536 + 1000;
constexpr std::size_t pastEnd = 16;
constexpr std::uint8_t marker = 0xA5;

std::array<std::uint8_t, largeDraw + pastEnd> drawn;

[[noreturn]] void wrongByte(const char* what, std::size_t index, std::uint8_t found,
                            std::uint8_t expected)
{
    char message[160];
    std::snprintf(message, sizeof message, "%s byte %zu is 0x%02x, not the controlled 0x%02x", what,
                  index, static_cast<unsigned>(found), static_cast<unsigned>(expected));
    tevu::failRun(message);
}

// Draws `length` bytes into `drawn` and checks them against the stream from
// `position`, and the marker past them.
void checkDraw(const char* what, std::size_t length, std::uint32_t position)
{
    drawn.fill(marker);
    if (__wasi_random_get(drawn.data(), length) != 0) {
        tevu::failRun("random_get failed");
    }
    for (std::size_t index = 0; index < length; ++index) {
        const std::uint8_t expected = streamByte(position + static_cast<std::uint32_t>(index));
        if (drawn[index] != expected) {
            wrongByte(what, index, drawn[index], expected);
        }
    }
    for (std::size_t index = length; index < length + pastEnd; ++index) {
        if (drawn[index] != marker) {
            wrongByte(what, index, drawn[index], marker);
        }
    }
}

}  // namespace

namespace tevu {

void runBattery()
{
    // The guard's seed is the stream's first four bytes, its lowest byte
    // cleared (src/platform/wasi_stack_guard.cpp).
    for (std::uint32_t index = 1; index < sizeof __stack_chk_guard; ++index) {
        const auto found = static_cast<std::uint8_t>(__stack_chk_guard >> (8 * index));
        if (found != streamByte(index)) {
            wrongByte("the stack guard's", index, found, streamByte(index));
        }
    }
    checkDraw("a small draw's", 8, sizeof __stack_chk_guard);
    checkDraw("a large draw's", largeDraw, sizeof __stack_chk_guard + 8);
}

}  // namespace tevu
