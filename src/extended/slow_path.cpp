// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Zeros, denormals, pseudo-denormals and infinities, classified once per
// operand; NaNs and refused encodings go to the x87's own rules.

#include "extended/slow_path.hpp"

#include "extended/add.hpp"
#include "extended/div.hpp"
#include "extended/encoding.hpp"
#include "extended/mul.hpp"
#include "extended/pack.hpp"
#include "extended/x87_nans.hpp"

#include <bit>
#include <cstdint>

namespace tevu::extended::detail {
namespace {

Extended negatedSign(Extended value)
{
    return {value.significand, static_cast<std::uint16_t>(value.signExponent ^ kSignBit)};
}

// A finite nonzero operand in normal form; a denormal or pseudo-denormal
// counts with exponent 1.
Unpacked unpackFinite(Extended value)
{
    const int shift = std::countl_zero(value.significand);
    const std::int32_t exponent = exponentOf(value) == 0 ? 1 : exponentOf(value);
    return {value.significand << shift, exponent - shift, signOf(value)};
}

// The encoding the x87 gives a finite operand passed through unchanged in
// value: a pseudo-denormal comes back with exponent field 1.
Extended canonical(Extended value)
{
    const Unpacked unpacked = unpackFinite(value);
    return roundPack({unpacked.significand, 0, unpacked.exponent, unpacked.sign});
}

Extended addNumbers(Extended a, Kind kindA, Extended b, Kind kindB)
{
    if (kindA == Kind::infinity) {
        return kindB == Kind::infinity && signOf(a) != signOf(b) ? indefinite() : a;
    }
    if (kindB == Kind::infinity) {
        return b;
    }
    if (kindA == Kind::zero) {
        // Two zeros sum to -0 only when both are negative.
        return kindB == Kind::zero ? zero(static_cast<std::uint16_t>(signOf(a) & signOf(b)))
                                   : canonical(b);
    }
    if (kindB == Kind::zero) {
        return canonical(a);
    }
    return addUnpacked(unpackFinite(a), unpackFinite(b));
}

std::uint16_t productSign(Extended a, Extended b)
{
    return static_cast<std::uint16_t>(signOf(a) ^ signOf(b));
}

Extended mulNumbers(Extended a, Kind kindA, Extended b, Kind kindB)
{
    if (kindA == Kind::infinity || kindB == Kind::infinity) {
        return kindA == Kind::zero || kindB == Kind::zero ? indefinite()
                                                          : infinity(productSign(a, b));
    }
    if (kindA == Kind::zero || kindB == Kind::zero) {
        return zero(productSign(a, b));
    }
    return mulUnpacked(unpackFinite(a), unpackFinite(b));
}

Extended divNumbers(Extended a, Kind kindA, Extended b, Kind kindB)
{
    if (kindA == Kind::infinity) {
        return kindB == Kind::infinity ? indefinite() : infinity(productSign(a, b));
    }
    if (kindB == Kind::infinity) {
        return zero(productSign(a, b));
    }
    if (kindB == Kind::zero) {
        // 0/0 is invalid; anything else over zero is a division by zero.
        return kindA == Kind::zero ? indefinite() : infinity(productSign(a, b));
    }
    if (kindA == Kind::zero) {
        return zero(productSign(a, b));
    }
    return divUnpacked(unpackFinite(a), unpackFinite(b));
}

// The full case analysis, one per operation. The handlers below try the
// most common special case first and leave the rest to these; kept apart,
// they do not burden that first test with saving registers.
[[gnu::noinline]] Extended addClassified(Extended a, Extended b)
{
    const Kind kindA = classify(a);
    const Kind kindB = classify(b);
    if (isNonNumber(kindA) || isNonNumber(kindB)) {
        return nonNumberResult(a, kindA, b, kindB);
    }
    return addNumbers(a, kindA, b, kindB);
}

// A NaN subtrahend keeps its sign, so the negation waits until both
// operands are known to be numbers.
[[gnu::noinline]] Extended subClassified(Extended a, Extended b)
{
    const Kind kindA = classify(a);
    const Kind kindB = classify(b);
    if (isNonNumber(kindA) || isNonNumber(kindB)) {
        return nonNumberResult(a, kindA, b, kindB);
    }
    return addNumbers(a, kindA, negatedSign(b), kindB);
}

[[gnu::noinline]] Extended mulClassified(Extended a, Extended b)
{
    const Kind kindA = classify(a);
    const Kind kindB = classify(b);
    if (isNonNumber(kindA) || isNonNumber(kindB)) {
        return nonNumberResult(a, kindA, b, kindB);
    }
    return mulNumbers(a, kindA, b, kindB);
}

[[gnu::noinline]] Extended divClassified(Extended a, Extended b)
{
    const Kind kindA = classify(a);
    const Kind kindB = classify(b);
    if (isNonNumber(kindA) || isNonNumber(kindB)) {
        return nonNumberResult(a, kindA, b, kindB);
    }
    return divNumbers(a, kindA, b, kindB);
}

// An infinity next to a normal number is the special case that long
// chains of arithmetic meet most, so it is settled before any classifying.
bool isInfinity(Extended value)
{
    return exponentOf(value) == kSpecialExponent && value.significand == kIntegerBit;
}

bool isNormal(Extended value) { return bothNormal(value, value); }

}  // namespace

[[gnu::noinline]] Extended addSpecial(Extended a, Extended b)
{
    if (isInfinity(a) && isNormal(b)) {
        return a;
    }
    if (isNormal(a) && isInfinity(b)) {
        return b;
    }
    return addClassified(a, b);
}

[[gnu::noinline]] Extended subSpecial(Extended a, Extended b)
{
    if (isInfinity(a) && isNormal(b)) {
        return a;
    }
    if (isNormal(a) && isInfinity(b)) {
        return negatedSign(b);
    }
    return subClassified(a, b);
}

[[gnu::noinline]] Extended mulSpecial(Extended a, Extended b)
{
    if ((isInfinity(a) && isNormal(b)) || (isNormal(a) && isInfinity(b))) {
        return infinity(productSign(a, b));
    }
    return mulClassified(a, b);
}

[[gnu::noinline]] Extended divSpecial(Extended a, Extended b)
{
    if (isInfinity(a) && isNormal(b)) {
        return infinity(productSign(a, b));
    }
    if (isNormal(a) && isInfinity(b)) {
        return zero(productSign(a, b));
    }
    return divClassified(a, b);
}

}  // namespace tevu::extended::detail
