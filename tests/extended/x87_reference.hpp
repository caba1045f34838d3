// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The processor's own x87 as the reference, x86 only. Every call sets the
// control word 0x037F (all exceptions masked, 64-bit precision, round to
// nearest) for the operation and puts the caller's back afterwards.

// TEVU_PLATFORM_X86 is the build's answer to whether the target is x86.
#if TEVU_PLATFORM_X86

#include "extended/extended.hpp"
#include "operation.hpp"

#include <cstdint>

namespace tevu::extended::testing {

struct Image {
    unsigned char bytes[10];
};

inline Image imageOf(Extended value)
{
    Image image;
    storeImage(image.bytes, value);
    return image;
}

inline constexpr std::uint16_t kReferenceControlWord = 0x037F;

// a is pushed first, so it sits in st(1) and b in st(0); the popping forms
// leave st(1) op st(0). (In AT&T syntax fsubrp and fdivrp are the ones that
// compute st(1) - st(0) and st(1) / st(0).)
inline Extended x87Apply(Operation operation, Extended a, Extended b)
{
    const Image left = imageOf(a);
    const Image right = imageOf(b);
    Image result{};
    const std::uint16_t control = kReferenceControlWord;
    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" : : "m"(control));
    switch (operation) {
    case Operation::add:
        asm volatile("fldt %1\n\tfldt %2\n\tfaddp %%st, %%st(1)\n\tfstpt %0"
                     : "=m"(result)
                     : "m"(left), "m"(right)
                     : "st", "st(1)");
        break;
    case Operation::sub:
        asm volatile("fldt %1\n\tfldt %2\n\tfsubrp %%st, %%st(1)\n\tfstpt %0"
                     : "=m"(result)
                     : "m"(left), "m"(right)
                     : "st", "st(1)");
        break;
    case Operation::mul:
        asm volatile("fldt %1\n\tfldt %2\n\tfmulp %%st, %%st(1)\n\tfstpt %0"
                     : "=m"(result)
                     : "m"(left), "m"(right)
                     : "st", "st(1)");
        break;
    case Operation::div:
        asm volatile("fldt %1\n\tfldt %2\n\tfdivrp %%st, %%st(1)\n\tfstpt %0"
                     : "=m"(result)
                     : "m"(left), "m"(right)
                     : "st", "st(1)");
        break;
    }
    asm volatile("fldcw %0" : : "m"(saved));
    return loadImage(result.bytes);
}

// Under an emulator that keeps only a double's 53 bits (valgrind does), the
// hardware reference cannot stand for the x87: 1 + 2^-63 must not round to 1.
inline bool x87KeepsFullPrecision()
{
    const Extended one = {0x8000000000000000, 0x3FFF};
    const Extended tiny = {0x8000000000000000, 0x3FFF - 63};
    const Extended sum = x87Apply(Operation::add, one, tiny);
    return sum.significand == 0x8000000000000001 && sum.signExponent == 0x3FFF;
}

}  // namespace tevu::extended::testing

#endif
