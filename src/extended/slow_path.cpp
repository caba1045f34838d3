#include "extended/slow_path.hpp"

#include "extended/core.hpp"
#include "extended/encoding.hpp"
#include "extended/pack.hpp"

#include <bit>
#include <cstdint>

namespace tevu::extended::detail {
namespace {

// Ordered so that the two kinds that decide a result on their own, whatever
// the operation, come last.
enum class Kind : std::uint8_t { zero, finite, infinity, nan, invalid };

Kind classify(Extended value)
{
    const bool integerBit = (value.significand >> 63) != 0;
    switch (exponentOf(value)) {
    case kSpecialExponent:
        // Without the integer bit these are pseudo-infinities and pseudo-NaNs.
        if (!integerBit) {
            return Kind::invalid;
        }
        return (value.significand << 1) != 0 ? Kind::nan : Kind::infinity;
    case 0:
        // With the integer bit set this is a pseudo-denormal, a finite value.
        return value.significand == 0 ? Kind::zero : Kind::finite;
    default:
        // Without the integer bit this is an unnormal.
        return integerBit ? Kind::finite : Kind::invalid;
    }
}

bool isNonNumber(Kind kind) { return kind >= Kind::nan; }

// The real indefinite: the default NaN of an invalid operation.
Extended indefinite() { return makeExtended(kSignBit, kSpecialExponent, 0xC000000000000000); }

Extended quieted(Extended nan) { return {nan.significand | kQuietBit, nan.signExponent}; }

Extended negatedSign(Extended value)
{
    return {value.significand, static_cast<std::uint16_t>(value.signExponent ^ kSignBit)};
}

// Of two NaNs the x87 delivers the one with the larger significand, as
// stored (so a quiet NaN beats a signalling one); on equal significands,
// the positive one. Either way the result is quiet.
Extended largerNaN(Extended a, Extended b)
{
    if (a.significand != b.significand) {
        return quieted(a.significand > b.significand ? a : b);
    }
    return quieted({a.significand, static_cast<std::uint16_t>(a.signExponent & b.signExponent)});
}

// An invalid encoding gives the real indefinite even next to a NaN;
// otherwise a NaN passes through, quieted.
Extended nonNumberResult(Extended a, Kind kindA, Extended b, Kind kindB)
{
    if (kindA == Kind::invalid || kindB == Kind::invalid) {
        return indefinite();
    }
    if (kindA != Kind::nan) {
        return quieted(b);
    }
    if (kindB != Kind::nan) {
        return quieted(a);
    }
    return largerNaN(a, b);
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
        return kindA == Kind::zero || kindB == Kind::zero ? indefinite() : infinity(productSign(a, b));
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
