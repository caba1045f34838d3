// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Hand-picked cases for each class of operand and result, with the expected
// encodings written out. Where the processor has an x87, each case is also
// run through it, so the table itself is checked against the hardware.

#include "extended/extended.hpp"
#include "operation.hpp"
#include "vector_format.hpp"
#include "x87_reference.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace tevu::extended::testing {
namespace {

// Checks the exact encodings produced by the four operations on Extended values, by the conversion
// from 32-bit integers and by the ten-byte memory image. A table row flows through ArithmeticCase,
// which computes it with apply and compares the formatted result with the formatted expectation;
// on x86 the same row also goes through x87Apply. The rows of kDivisionEdges pass once more
// through DivisionForm, which names the inner division itself instead of taking the build's
// choice. A table takes part only when an instantiation line hands it to a fixture. The tables are
// constant and the tests share no changing state, so they can run in any order.
constexpr Extended kPlusZero{0x0000000000000000, 0x0000};
constexpr Extended kMinusZero{0x0000000000000000, 0x8000};
// A finite encoding is worth significand * 2^(exponent - 0x3FFF - 63), the exponent being the low
// 15 bits of the second field and the sign its top bit. The leading one is stored, so 1.0 has bit
// 63 set and not an empty significand. kThree follows the same way: 0xC000000000000000 reads as
// 1.5, and exponent 0x4000 doubles it.
constexpr Extended kOne{0x8000000000000000, 0x3FFF};
constexpr Extended kMinusOne{0x8000000000000000, 0xBFFF};
constexpr Extended kHalf{0x8000000000000000, 0x3FFE};
constexpr Extended kTwo{0x8000000000000000, 0x4000};
constexpr Extended kThree{0xC000000000000000, 0x4000};
constexpr Extended kOneAndHalf{0xC000000000000000, 0x3FFF};
// The neighbour of 2 from below, 2 - 2^-63. With every significand bit set, one more unit in the
// last place carries out of the significand, which is why the rounding carry cases start from it.
constexpr Extended kBelowTwo{0xFFFFFFFFFFFFFFFF, 0x3FFF};
// The neighbour of 1 from above, 1 + 2^-63. Its last bit is odd, so a tie on top of it must round
// up, where the same tie on top of kOne must round down.
constexpr Extended kAboveOne{0x8000000000000001, 0x3FFF};
// Infinity keeps the integer bit set and has all other significand bits clear. With the integer
// bit clear as well, the encoding is kPseudoInfinity, which is treated as invalid.
constexpr Extended kInfinity{0x8000000000000000, 0x7FFF};
constexpr Extended kMinusInfinity{0x8000000000000000, 0xFFFF};
// The NaN that answers an invalid operation: negative, quiet and with no further payload bit. The
// sign belongs to the encoding, so rows expecting it fail on the positive NaN with the same
// significand.
constexpr Extended kIndefinite{0xC000000000000000, 0xFFFF};
// The last exponent before 0x7FFF with every significand bit set. Its last bit is odd, so a tie
// above it rounds away from it, to infinity.
constexpr Extended kMaxFinite{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr Extended kMinusMaxFinite{0xFFFFFFFFFFFFFFFF, 0xFFFE};
constexpr Extended kMinNormal{0x8000000000000000, 0x0001};
// Exponent field 0 is scaled like field 1, so one unit here is 2^(1 - 0x3FFF - 63) = 2^-16445.
// Denormal significands can therefore be read as plain counts of this unit, and kMinNormal is 2^63
// of them.
constexpr Extended kMinDenormal{0x0000000000000001, 0x0000};
constexpr Extended kMinusMinDenormal{0x0000000000000001, 0x8000};
constexpr Extended kMaxDenormal{0x7FFFFFFFFFFFFFFF, 0x0000};
// Equal in value to kMinNormal, since fields 0 and 1 share a scale, but different in encoding. An
// operand may look like this; an expected result uses field 1.
constexpr Extended kPseudoDenormal{0x8000000000000000, 0x0000};

// Bit 62 tells quiet from signalling, and the low bits are a payload that shows which operand a
// result came from. Quieting sets bit 62 and leaves the rest: kSignalling1, 0x8000000000000001,
// becomes 0xC000000000000001, which is kQuiet1. The numbered pairs match in this way so that
// expectations can be written by name.
constexpr Extended kQuiet1{0xC000000000000001, 0x7FFF};
constexpr Extended kMinusQuiet1{0xC000000000000001, 0xFFFF};
constexpr Extended kQuiet2{0xC000000000000002, 0x7FFF};
constexpr Extended kMinusQuiet2{0xC000000000000002, 0xFFFF};
constexpr Extended kSignalling1{0x8000000000000001, 0x7FFF};
constexpr Extended kMinusSignalling1{0x8000000000000001, 0xFFFF};
constexpr Extended kSignalling2{0x8000000000000002, 0x7FFF};
constexpr Extended kMinusSignalling2{0x8000000000000002, 0xFFFF};

// These four have a nonzero exponent field and a clear integer bit, which is what makes them
// invalid. The last two carry the exponent of infinities and NaNs, so looking at the exponent
// alone would take them for valid specials.
constexpr Extended kUnnormal{0x4000000000000000, 0x3FFF};
constexpr Extended kUnnormalZero{0x0000000000000000, 0x3FFF};
constexpr Extended kPseudoInfinity{0x0000000000000000, 0x7FFF};
// Bit 62 is set as on a quiet NaN, so only the clear integer bit sets it apart. That bit has to be
// examined before NaN operands are passed on, or this value would come back quieted and not as
// kIndefinite.
constexpr Extended kPseudoNaN{0x4000000000000001, 0x7FFF};

constexpr Operation kAdd = Operation::add;
constexpr Operation kSub = Operation::sub;
constexpr Operation kMul = Operation::mul;
constexpr Operation kDiv = Operation::div;

// One row: the result of operation on a and b, in that order, must be expected. Rows are filled by
// position, so the order of the fields matters, and swapping a and b changes the meaning of sub
// and div. The name becomes part of the test's name, so it must be unique within its table and
// made of letters, digits and underscores.
struct Case {
    const char* name;
    Operation operation;
    Extended a;
    Extended b;
    Extended expected;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, so it has to
// stay in the namespace of Case. Without it the framework would fall back to dumping the bytes of
// the struct, including the name's pointer. The expected value is left out because the failed
// comparison prints it anyway.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << nameOf(c.operation) << ' ' << formatValue(c.a) << ' ' << formatValue(c.b);
}

// Small values that can be worked out by hand, for example 3 * 3: 1.5 * 1.5 = 2.25 carries into
// one more place, giving 1.125 * 2^3, so significand 0x9000000000000000 and exponent 0x3FFF + 3 =
// 0x4002. The two quotients by three are the ones that round: the bits 1010... go on beyond the
// last place with more than half a unit, so the final digit A becomes B.
constexpr Case kExact[] = {
    {"one_plus_two", kAdd, kOne, kTwo, kThree},
    {"three_minus_one", kSub, kThree, kOne, kTwo},
    {"one_minus_three", kSub, kOne, kThree, {0x8000000000000000, 0xC000}},
    {"three_times_three", kMul, kThree, kThree, {0x9000000000000000, 0x4002}},
    {"minus_one_and_half_times_two",
     kMul,
     {0xC000000000000000, 0xBFFF},
     kTwo,
     {0xC000000000000000, 0xC000}},
    {"one_over_three", kDiv, kOne, kThree, {0xAAAAAAAAAAAAAAAB, 0x3FFD}},
    {"two_over_three", kDiv, kTwo, kThree, {0xAAAAAAAAAAAAAAAB, 0x3FFE}},
    {"three_over_minus_one_and_half",
     kDiv,
     kThree,
     {0xC000000000000000, 0xBFFF},
     {0x8000000000000000, 0xC000}},
};

// Subtraction acts as addition with the sign of b flipped: -0 less +0 is -0 plus -0 and stays -0,
// while -0 less -0 is -0 plus +0 and gives +0. Equal values that cancel give +0 whatever the sign
// of the first operand. That includes kPseudoDenormal less kMinNormal, whose exponent fields
// differ although the values do not. Products and quotients take the exclusive or of the operand
// signs, also when the result is zero.
constexpr Case kSignedZeros[] = {
    {"plus_plus_zero", kAdd, kPlusZero, kPlusZero, kPlusZero},
    {"plus_minus_zero", kAdd, kPlusZero, kMinusZero, kPlusZero},
    {"minus_plus_zero", kAdd, kMinusZero, kPlusZero, kPlusZero},
    {"minus_minus_zero", kAdd, kMinusZero, kMinusZero, kMinusZero},
    {"plus_zero_less_plus_zero", kSub, kPlusZero, kPlusZero, kPlusZero},
    {"minus_zero_less_plus_zero", kSub, kMinusZero, kPlusZero, kMinusZero},
    {"plus_zero_less_minus_zero", kSub, kPlusZero, kMinusZero, kPlusZero},
    {"minus_zero_less_minus_zero", kSub, kMinusZero, kMinusZero, kPlusZero},
    {"one_less_one", kSub, kOne, kOne, kPlusZero},
    {"minus_one_plus_one", kAdd, kMinusOne, kOne, kPlusZero},
    {"minus_one_less_minus_one", kSub, kMinusOne, kMinusOne, kPlusZero},
    {"denormal_less_itself", kSub, kMinDenormal, kMinDenormal, kPlusZero},
    {"pseudo_denormal_less_equal_normal", kSub, kPseudoDenormal, kMinNormal, kPlusZero},
    {"one_plus_minus_zero", kAdd, kOne, kMinusZero, kOne},
    {"minus_zero_less_one", kSub, kMinusZero, kOne, kMinusOne},
    {"minus_zero_times_one", kMul, kMinusZero, kOne, kMinusZero},
    {"minus_one_times_minus_zero", kMul, kMinusOne, kMinusZero, kPlusZero},
    {"minus_zero_times_minus_zero", kMul, kMinusZero, kMinusZero, kPlusZero},
    {"minus_zero_over_one", kDiv, kMinusZero, kOne, kMinusZero},
    {"plus_zero_over_minus_one", kDiv, kPlusZero, kMinusOne, kMinusZero},
};

// Halfway cases round to the even neighbour, up or down; just off halfway
// they round to the nearer one.
constexpr Case kTiesToEven[] = {
    {"sum_tie_stays_even", kAdd, kOne, {0x8000000000000000, 0x3FBF}, kOne},
    {"sum_tie_rounds_up_to_even",
     kAdd,
     kAboveOne,
     {0x8000000000000000, 0x3FBF},
     {0x8000000000000002, 0x3FFF}},
    {"sum_below_half_rounds_down", kAdd, kOne, {0x8000000000000000, 0x3FBE}, kOne},
    {"sum_above_half_rounds_up", kAdd, kOne, {0x8000000000000001, 0x3FBF}, kAboveOne},
    {"carried_sum_tie_stays_even", kAdd, kOne, kAboveOne, kTwo},
    {"carried_sum_tie_rounds_up",
     kAdd,
     kAboveOne,
     {0x8000000000000002, 0x3FFF},
     {0x8000000000000002, 0x4000}},
    {"product_tie_rounds_up_to_even", kMul, kAboveOne, kOneAndHalf, {0xC000000000000002, 0x3FFF}},
    {"product_tie_stays_even",
     kMul,
     {0x8000000000000003, 0x3FFF},
     kOneAndHalf,
     {0xC000000000000004, 0x3FFF}},
    {"difference_tie_rounds_to_even_above", kSub, kOne, {0x8000000000000000, 0x3FBE}, kOne},
    {"difference_below_tie_65_places_down",
     kSub,
     kOne,
     {0x8000000000000001, 0x3FBE},
     {0xFFFFFFFFFFFFFFFF, 0x3FFE}},
    {"difference_66_places_down_cannot_round", kSub, kOne, {0xFFFFFFFFFFFFFFFF, 0x3FBD}, kOne},
    {"difference_far_below_power_of_two", kSub, kOne, kMinNormal, kOne},
    {"denormal_tie_stays_even",
     kMul,
     {0x8000000000000001, 0x0001},
     kHalf,
     {0x4000000000000000, 0x0000}},
    {"denormal_tie_rounds_up_to_even",
     kMul,
     {0x8000000000000003, 0x0001},
     kHalf,
     {0x4000000000000002, 0x0000}},
};

// Sums and differences of normal operands 0 to 63 places apart, where the
// difference of a 128-bit two's complement comes out as a significand and
// rest one below the exact bits, or leaves the integer bit to the borrow.
constexpr Extended kThreeAndHalf{0xE000000000000000, 0x4000};
constexpr Extended kTwoAndHalf{0xA000000000000000, 0x4000};
// Shifting the smaller operand leaves a part below the last place, and that part must borrow from
// the significand. In the tie that rounds up, 0x8000000000000001 moved down one place is
// 0x4000000000000000 and a half; taken from 0xE000000000000000 it leaves 0x9FFFFFFFFFFFFFFF and a
// half, which goes to the even 0xA000000000000000. At 63 places, 1 less nearly two units is
// 0x7FFFFFFFFFFFFFFE and a little. The top bit is gone, so the result moves up one place to
// 0xFFFFFFFFFFFFFFFC with exponent 0x3FFE.
constexpr Case kAlignedSums[] = {
    {"difference_borrow_reaches_whole_place", kSub, kThreeAndHalf, kOne, kTwoAndHalf},
    {"difference_half_place_tie_rounds_up_to_even",
     kSub,
     kThreeAndHalf,
     {0x8000000000000001, 0x3FFF},
     kTwoAndHalf},
    {"difference_half_place_tie_stays_even",
     kSub,
     {0xE000000000000001, 0x4000},
     {0x8000000000000001, 0x3FFF},
     kTwoAndHalf},
    {"difference_keeps_top_bit_only_through_borrow", kSub, kOneAndHalf, kHalf, kOne},
    {"difference_63_places_apart_loses_top_bit",
     kSub,
     kOne,
     {0xFFFFFFFFFFFFFFFF, 0x3FC0},
     {0xFFFFFFFFFFFFFFFC, 0x3FFE}},
    {"difference_larger_second_operand", kSub, kOne, kThreeAndHalf, {0xA000000000000000, 0xC000}},
    {"mixed_sum_larger_second_operand", kAdd, kMinusOne, kThreeAndHalf, kTwoAndHalf},
    {"same_exponent_difference_takes_larger_sign",
     kSub,
     kOneAndHalf,
     {0xE000000000000000, 0x3FFF},
     {0x8000000000000000, 0xBFFD}},
    {"sum_carries_one_place_apart",
     kAdd,
     {0xE000000000000000, 0x3FFF},
     kHalf,
     {0x9000000000000000, 0x4000}},
    {"sum_63_places_apart_rounds_into_next_binade",
     kAdd,
     {0xFFFFFFFFFFFFFFFE, 0x3FFF},
     {0xC000000000000000, 0x3FC0},
     kTwo},
    {"sum_63_places_apart_rounds_to_infinity",
     kAdd,
     {0xFFFFFFFFFFFFFFFE, 0x7FFE},
     {0xC000000000000000, 0x7FBF},
     kInfinity},
    {"minus_sum_63_places_apart_rounds_to_minus_infinity",
     kSub,
     {0xFFFFFFFFFFFFFFFE, 0xFFFE},
     {0xC000000000000000, 0x7FBF},
     kMinusInfinity},
};

// Results that arrive at the first value of the next binade, where the significand is
// 0x8000000000000000 and the exponent one higher. In the first sum half a unit is added to all
// ones; the tie goes up, the significand overflows 64 bits and the exponent must take the carry.
// The quotient divides equal significands one exponent apart and is exactly 2. In the last two
// rows the carry only reaches bit 63, and the exponent field must still change from 0 to 1, or the
// result would be a pseudo-denormal.
constexpr Case kNextBinade[] = {
    {"sum_rounds_up_to_two", kAdd, kBelowTwo, {0x8000000000000000, 0x3FBF}, kTwo},
    {"product_rounds_up_to_two", kMul, kBelowTwo, kAboveOne, kTwo},
    {"quotient_rounds_up_to_two", kDiv, kBelowTwo, {0xFFFFFFFFFFFFFFFF, 0x3FFE}, kTwo},
    {"denormal_rounds_up_to_smallest_normal",
     kMul,
     {0xFFFFFFFFFFFFFFFF, 0x0001},
     kHalf,
     kMinNormal},
    {"denormal_sum_reaches_smallest_normal", kAdd, kMaxDenormal, kMinDenormal, kMinNormal},
};

// Overflow is decided after rounding. An operand of exponent 0x7FBE lies 64 places below
// kMaxFinite, so 0x8000000000000000 there is exactly half a unit: the tie leaves the odd
// significand upwards and reaches infinity. One exponent lower, even all ones stay below half and
// kMaxFinite remains. In the square, exponent 0x5FFF means 2^8192, so the product 2^16384 would
// need field 0x7FFF and is already infinite.
constexpr Case kOverflow[] = {
    {"largest_plus_zero", kAdd, kMaxFinite, kPlusZero, kMaxFinite},
    {"largest_times_one", kMul, kMaxFinite, kOne, kMaxFinite},
    {"largest_over_below_two", kDiv, kMaxFinite, kBelowTwo, {0x8000000000000000, 0x7FFE}},
    {"largest_plus_below_half_place", kAdd, kMaxFinite, {0xFFFFFFFFFFFFFFFF, 0x7FBD}, kMaxFinite},
    {"largest_plus_half_place", kAdd, kMaxFinite, {0x8000000000000000, 0x7FBE}, kInfinity},
    {"largest_plus_largest", kAdd, kMaxFinite, kMaxFinite, kInfinity},
    {"minus_largest_less_largest", kSub, kMinusMaxFinite, kMaxFinite, kMinusInfinity},
    {"largest_times_two", kMul, kMaxFinite, kTwo, kInfinity},
    {"minus_largest_times_largest", kMul, kMinusMaxFinite, kMaxFinite, kMinusInfinity},
    {"square_at_threshold",
     kMul,
     {0x8000000000000000, 0x5FFF},
     {0x8000000000000000, 0x5FFF},
     kInfinity},
    {"largest_over_half", kDiv, kMaxFinite, kHalf, kInfinity},
    {"one_over_smallest_denormal", kDiv, kOne, kMinDenormal, kInfinity},
};

// Counted in units of kMinDenormal, half a unit ties to the even zero and keeps its sign, while
// three quarters round to one. kMinNormal is 2^63 units: over 2^63 it leaves one, over 2^64 half a
// unit and so zero, over 3 * 2^62 two thirds and so one. The squares show both sides of the range:
// 2^-8192 squared is 2^-16384, or 2^61 units, and 2^-8224 squared is an eighth of a unit. A
// denormal operand can also lead back to a normal result, as the last row shows.
constexpr Case kUnderflow[] = {
    {"smallest_denormal_doubled", kAdd, kMinDenormal, kMinDenormal, {0x0000000000000002, 0x0000}},
    {"smallest_denormal_times_one", kMul, kMinDenormal, kOne, kMinDenormal},
    {"smallest_denormal_halved_ties_to_zero", kMul, kMinDenormal, kHalf, kPlusZero},
    {"minus_smallest_denormal_halved", kMul, kMinusMinDenormal, kHalf, kMinusZero},
    {"smallest_denormal_three_quarters",
     kMul,
     kMinDenormal,
     {0xC000000000000000, 0x3FFE},
     kMinDenormal},
    {"smallest_denormal_over_two", kDiv, kMinDenormal, kTwo, kPlusZero},
    {"below_two_times_smallest_denormal",
     kMul,
     kBelowTwo,
     kMinDenormal,
     {0x0000000000000002, 0x0000}},
    {"smallest_normal_less_smallest_denormal", kSub, kMinNormal, kMinDenormal, kMaxDenormal},
    {"smallest_normal_halved", kMul, kMinNormal, kHalf, {0x4000000000000000, 0x0000}},
    {"smallest_normal_squared", kMul, kMinNormal, kMinNormal, kPlusZero},
    {"smallest_normal_over_largest", kDiv, kMinNormal, kMaxFinite, kPlusZero},
    {"smallest_normal_over_two_to_63",
     kDiv,
     kMinNormal,
     {0x8000000000000000, 0x403E},
     kMinDenormal},
    {"smallest_normal_over_two_to_64", kDiv, kMinNormal, {0x8000000000000000, 0x403F}, kPlusZero},
    {"smallest_normal_over_three_times_two_to_62",
     kDiv,
     kMinNormal,
     {0xC000000000000000, 0x403E},
     kMinDenormal},
    {"square_lands_among_denormals",
     kMul,
     {0x8000000000000000, 0x1FFF},
     {0x8000000000000000, 0x1FFF},
     {0x2000000000000000, 0x0000}},
    {"square_underflows_to_zero",
     kMul,
     {0x8000000000000000, 0x1FDF},
     {0x8000000000000000, 0x1FDF},
     kPlusZero},
    {"denormal_difference",
     kSub,
     {0x0000000000000005, 0x0000},
     {0x0000000000000003, 0x0000},
     {0x0000000000000002, 0x0000}},
    {"denormal_sum_of_opposite_signs",
     kAdd,
     {0x0000000000000003, 0x8000},
     {0x0000000000000005, 0x0000},
     {0x0000000000000002, 0x0000}},
    // Only a bit lost in moving the quotient down to the denormal precision
    // puts it above halfway.
    {"denormal_quotient_rounded_on_lost_bits",
     kDiv,
     {0x800000000003FC1E, 0x0001},
     {0xF17FD374C6A53877, 0x3FFF},
     {0x43D7C46E395F9B8D, 0x0000}},
    {"denormal_scaled_to_normal",
     kMul,
     kMinDenormal,
     {0x8000000000000000, 0x403F},
     {0x8000000000000000, 0x0002}},
};

// Exponent field 0 with the integer bit set: taken as exponent 1, and any
// result comes back in the normal encoding.
constexpr Case kPseudoDenormals[] = {
    {"plus_zero", kAdd, kPseudoDenormal, kPlusZero, kMinNormal},
    {"negative_plus_minus_zero",
     kAdd,
     {0x8000000000000005, 0x8000},
     kMinusZero,
     {0x8000000000000005, 0x8001}},
    {"times_two", kMul, kPseudoDenormal, kTwo, {0x8000000000000000, 0x0002}},
    {"halved", kMul, kPseudoDenormal, kHalf, {0x4000000000000000, 0x0000}},
    {"plus_largest_denormal", kAdd, kPseudoDenormal, kMaxDenormal, {0xFFFFFFFFFFFFFFFF, 0x0001}},
    {"less_largest_denormal", kSub, kPseudoDenormal, kMaxDenormal, kMinDenormal},
    {"over_smallest_normal", kDiv, kPseudoDenormal, kMinNormal, kOne},
    {"one_over", kDiv, kOne, {0x8000000000000005, 0x0000}, {0xFFFFFFFFFFFFFFF6, 0x7FFC}},
};

// A NaN operand comes back quieted, sign kept (a subtrahend's too). Of two
// NaNs the larger significand wins, so a quiet NaN beats a signalling one;
// on equal significands the positive one wins.
constexpr Case kNaNs[] = {
    {"quiet_plus_one", kAdd, kQuiet1, kOne, kQuiet1},
    {"one_plus_quiet", kAdd, kOne, kQuiet1, kQuiet1},
    {"one_less_negative_quiet", kSub, kOne, kMinusQuiet1, kMinusQuiet1},
    {"negative_signalling_less_one", kSub, kMinusSignalling1, kOne, kMinusQuiet1},
    {"signalling_times_zero", kMul, kSignalling1, kPlusZero, kQuiet1},
    {"infinity_times_negative_signalling", kMul, kInfinity, kMinusSignalling2, kMinusQuiet2},
    {"zero_over_quiet", kDiv, kPlusZero, kQuiet1, kQuiet1},
    {"signalling_over_zero", kDiv, kSignalling2, kPlusZero, kQuiet2},
    {"denormal_plus_signalling", kAdd, kMinDenormal, kSignalling1, kQuiet1},
    {"quiet_plus_larger_quiet", kAdd, kQuiet1, kQuiet2, kQuiet2},
    {"larger_quiet_plus_quiet", kAdd, kQuiet2, kQuiet1, kQuiet2},
    {"quiet_plus_larger_negative_quiet", kAdd, kQuiet1, kMinusQuiet2, kMinusQuiet2},
    {"signalling_less_larger_signalling", kSub, kSignalling1, kSignalling2, kQuiet2},
    {"larger_signalling_over_signalling", kDiv, kSignalling2, kSignalling1, kQuiet2},
    {"signalling_plus_quiet", kAdd, kSignalling2, kQuiet1, kQuiet1},
    {"quiet_times_signalling", kMul, kQuiet1, kSignalling2, kQuiet1},
    {"quiet_plus_smaller_signalling", kAdd, kQuiet2, kSignalling1, kQuiet2},
    {"largest_signalling_less_negative_quiet",
     kSub,
     {0xBFFFFFFFFFFFFFFF, 0x7FFF},
     {0xC000000000000000, 0xFFFF},
     {0xC000000000000000, 0xFFFF}},
    {"quiet_plus_its_negative", kAdd, kQuiet1, kMinusQuiet1, kQuiet1},
    {"negative_quiet_plus_itself_positive", kAdd, kMinusQuiet1, kQuiet1, kQuiet1},
    {"negative_quiet_less_itself_positive", kSub, kMinusQuiet1, kQuiet1, kQuiet1},
    {"negative_quiet_over_itself_positive", kDiv, kMinusQuiet1, kQuiet1, kQuiet1},
    {"negative_signalling_times_itself_positive", kMul, kMinusSignalling1, kSignalling1, kQuiet1},
    {"negative_quiet_plus_itself", kAdd, kMinusQuiet1, kMinusQuiet1, kMinusQuiet1},
    {"indefinite_plus_one", kAdd, kIndefinite, kOne, kIndefinite},
    {"indefinite_plus_its_positive",
     kAdd,
     kIndefinite,
     {0xC000000000000000, 0x7FFF},
     {0xC000000000000000, 0x7FFF}},
    {"largest_negative_quiet_times_quiet",
     kMul,
     {0xFFFFFFFFFFFFFFFF, 0xFFFF},
     kQuiet1,
     {0xFFFFFFFFFFFFFFFF, 0xFFFF}},
};

// Unnormals, pseudo-infinities and pseudo-NaNs are refused: the result is
// the real indefinite, even next to a NaN.
constexpr Case kInvalidEncodings[] = {
    {"unnormal_plus_one", kAdd, kUnnormal, kOne, kIndefinite},
    {"one_times_unnormal", kMul, kOne, kUnnormal, kIndefinite},
    {"unnormal_zero_over_one", kDiv, kUnnormalZero, kOne, kIndefinite},
    {"zero_less_unnormal_zero", kSub, kPlusZero, kUnnormalZero, kIndefinite},
    {"top_unnormal_times_one", kMul, {0x0000000000000001, 0x7FFE}, kOne, kIndefinite},
    {"unnormal_plus_itself", kAdd, kUnnormal, kUnnormal, kIndefinite},
    {"pseudo_infinity_plus_one", kAdd, kPseudoInfinity, kOne, kIndefinite},
    {"pseudo_infinity_times_zero", kMul, kPseudoInfinity, kPlusZero, kIndefinite},
    {"one_over_pseudo_infinity", kDiv, kOne, kPseudoInfinity, kIndefinite},
    {"pseudo_infinity_less_infinity", kSub, kPseudoInfinity, kInfinity, kIndefinite},
    {"pseudo_nan_plus_quiet", kAdd, kPseudoNaN, kQuiet1, kIndefinite},
    {"quiet_plus_pseudo_nan", kAdd, kQuiet1, kPseudoNaN, kIndefinite},
    {"signalling_times_unnormal", kMul, kSignalling1, kUnnormal, kIndefinite},
    {"negative_pseudo_nan_over_one", kDiv, {0x7FFFFFFFFFFFFFFF, 0xFFFF}, kOne, kIndefinite},
};

// Infinities of opposite sign, after a subtraction has flipped b, have no sum and give
// kIndefinite; so do infinity times zero and infinity over infinity, whatever the signs. Any other
// finite partner leaves the infinity in place. Denormals have to count as nonzero here: treating
// kMinDenormal as zero would turn infinity times it into kIndefinite. A finite value over infinity
// is a zero with the exclusive or of the signs, and infinity over -0 is minus infinity.
constexpr Case kInfinities[] = {
    {"sum_of_infinities", kAdd, kInfinity, kInfinity, kInfinity},
    {"sum_of_negative_infinities", kAdd, kMinusInfinity, kMinusInfinity, kMinusInfinity},
    {"infinity_plus_negative_infinity", kAdd, kInfinity, kMinusInfinity, kIndefinite},
    {"infinity_less_infinity", kSub, kInfinity, kInfinity, kIndefinite},
    {"negative_infinity_less_itself", kSub, kMinusInfinity, kMinusInfinity, kIndefinite},
    {"infinity_less_negative_infinity", kSub, kInfinity, kMinusInfinity, kInfinity},
    {"one_less_infinity", kSub, kOne, kInfinity, kMinusInfinity},
    {"infinity_plus_largest", kAdd, kInfinity, kMaxFinite, kInfinity},
    {"infinity_plus_pseudo_denormal", kAdd, kInfinity, kPseudoDenormal, kInfinity},
    {"denormal_less_negative_infinity", kSub, kMinDenormal, kMinusInfinity, kInfinity},
    {"infinity_times_minus_one", kMul, kInfinity, kMinusOne, kMinusInfinity},
    {"infinity_times_zero", kMul, kInfinity, kPlusZero, kIndefinite},
    {"minus_zero_times_infinity", kMul, kMinusZero, kInfinity, kIndefinite},
    {"negative_infinity_squared", kMul, kMinusInfinity, kMinusInfinity, kInfinity},
    {"infinity_times_denormal", kMul, kInfinity, kMinDenormal, kInfinity},
    {"infinity_over_infinity", kDiv, kInfinity, kInfinity, kIndefinite},
    {"negative_infinity_over_infinity", kDiv, kMinusInfinity, kInfinity, kIndefinite},
    {"infinity_over_minus_zero", kDiv, kInfinity, kMinusZero, kMinusInfinity},
    {"infinity_over_denormal", kDiv, kInfinity, kMinDenormal, kInfinity},
    {"negative_infinity_over_three", kDiv, kMinusInfinity, kThree, kMinusInfinity},
    {"one_over_infinity", kDiv, kOne, kInfinity, kPlusZero},
    {"minus_one_over_infinity", kDiv, kMinusOne, kInfinity, kMinusZero},
    {"zero_over_infinity", kDiv, kPlusZero, kInfinity, kPlusZero},
};

// A nonzero finite dividend gives infinity with the exclusive or of the signs, so the sign of the
// zero divisor counts. Denormal and pseudo-denormal dividends are nonzero as well, though their
// exponent field is 0. Zero over zero is kIndefinite, which stays negative even for -0 over -0,
// where the exclusive or would give plus.
constexpr Case kDivisionByZero[] = {
    {"one_over_zero", kDiv, kOne, kPlusZero, kInfinity},
    {"one_over_minus_zero", kDiv, kOne, kMinusZero, kMinusInfinity},
    {"minus_one_over_minus_zero", kDiv, kMinusOne, kMinusZero, kInfinity},
    {"largest_over_zero", kDiv, kMaxFinite, kPlusZero, kInfinity},
    {"denormal_over_zero", kDiv, kMinDenormal, kPlusZero, kInfinity},
    {"pseudo_denormal_over_minus_zero", kDiv, kPseudoDenormal, kMinusZero, kMinusInfinity},
    {"zero_over_zero", kDiv, kPlusZero, kPlusZero, kIndefinite},
    {"minus_zero_over_minus_zero", kDiv, kMinusZero, kMinusZero, kIndefinite},
};

// Quotients where a division's estimate is most likely to be off: divisors
// of all ones and of a single bit, quotients just below and above a power of
// two, and quotients just below and just above a rounding half-way point (a
// quotient of two 64-bit significands never lands on one exactly). The
// half-way cases are a / b = q + 1/2 -+ 1/(2b) or -+ 3/(2b) at 64 bits; all
// expectations are exact rational quotients rounded to nearest even.
constexpr Case kDivisionEdges[] = {
    {"quotient_just_below_half_way",
     kDiv,
     {0xC20804565F4A4CCD, 0x3FFF},
     {0xEBDAFCD9CE82C087, 0x3FFF},
     {0xD29A8A0C8915029B, 0x3FFE}},
    {"quotient_just_above_half_way",
     kDiv,
     {0xBE415545012AFCD6, 0x3FFF},
     {0xCF0A79C940B9C249, 0x3FFF},
     {0xEB3EB5AEC9471804, 0x3FFE}},
    {"quotient_below_half_way_by_one_and_half",
     kDiv,
     {0x989C3D825B8E5667, 0x3FFF},
     {0xD2950085FB25469B, 0x3FFF},
     {0xB98668B73D09475C, 0x3FFE}},
    {"quotient_above_half_way_by_one_and_half",
     kDiv,
     {0x86FAE7D3FAA92E8F, 0x3FFF},
     {0xBF27C8A01AFAECCB, 0x3FFF},
     {0xB4C4C69CBB155AAC, 0x3FFE}},
    {"over_all_ones_divisor",
     kDiv,
     {0xC90FDAA22168C235, 0x3FFF},
     {0xFFFFFFFFFFFFFFFF, 0x3FFF},
     {0xC90FDAA22168C236, 0x3FFE}},
    {"all_ones_over_all_ones_minus_one",
     kDiv,
     {0xFFFFFFFFFFFFFFFF, 0x3FFF},
     {0xFFFFFFFFFFFFFFFE, 0x3FFF},
     {0x8000000000000001, 0x3FFF}},
    {"all_ones_minus_one_over_all_ones",
     kDiv,
     {0xFFFFFFFFFFFFFFFE, 0x3FFF},
     {0xFFFFFFFFFFFFFFFF, 0x3FFF},
     {0xFFFFFFFFFFFFFFFF, 0x3FFE}},
    {"over_single_bit_divisor",
     kDiv,
     {0xC90FDAA22168C235, 0x3FFF},
     {0x8000000000000000, 0x4005},
     {0xC90FDAA22168C235, 0x3FF9}},
    {"quotient_just_above_one",
     kDiv,
     {0x8000000000000003, 0x3FFF},
     {0x8000000000000001, 0x3FFF},
     {0x8000000000000002, 0x3FFF}},
    {"quotient_just_below_one",
     kDiv,
     {0x8000000000000001, 0x3FFF},
     {0x8000000000000003, 0x3FFF},
     {0xFFFFFFFFFFFFFFFC, 0x3FFE}},
    {"quotient_just_below_two",
     kDiv,
     {0xFFFFFFFFFFFFFFFF, 0x3FFF},
     {0x8000000000000001, 0x3FFF},
     {0xFFFFFFFFFFFFFFFD, 0x3FFF}},
    {"dividend_one_below_divisor",
     kDiv,
     {0xB504F333F9DE6484, 0x3FFF},
     {0xB504F333F9DE6485, 0x3FFF},
     {0xFFFFFFFFFFFFFFFF, 0x3FFE}},
};

// Carries no state of its own; it ties the parameterised tests to Case. Every TEST_P on it runs
// for every table instantiated with it, so a further test here covers all those rows at once.
class ArithmeticCase : public ::testing::TestWithParam<Case> {};

// The comparison is made on formatted text, so a failure shows both values readably. Rows that
// differ only in sign of zero, NaN payload or encoding depend on formatValue keeping those apart.
TEST_P(ArithmeticCase, GivesExpectedEncoding)
{
    const Case& c = GetParam();
    EXPECT_EQ(formatValue(apply(c.operation, c.a, c.b)), formatValue(c.expected));
}

#if TEVU_PLATFORM_X86
// Compares the processor with the table and not with the unit. When this fails alone the expected
// encoding is in doubt; when GivesExpectedEncoding fails alone, the unit is.
TEST_P(ArithmeticCase, ExpectationMatchesX87)
{
    // An x87 that rounds to fewer bits would contradict correct rows: 1/3 cut to 53 bits ends in
    // ...A800 and not in ...AAAB. The test is then reported as skipped, since such a result says
    // nothing about the table.
    if (!x87KeepsFullPrecision()) {
        GTEST_SKIP() << "the x87 here does not keep 64-bit significands (an emulator?)";
    }
    const Case& c = GetParam();
    EXPECT_EQ(formatValue(x87Apply(c.operation, c.a, c.b)), formatValue(c.expected));
}
#endif

// Puts the row's name in place of the running number GoogleTest would use, so a test keeps its
// name when rows are inserted before it, as in
// Exact/ArithmeticCase.GivesExpectedEncoding/one_plus_two.
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The first argument becomes the prefix of the test names and must be unique among the
// instantiations of one fixture. A case name therefore has to be unique only within its own table.
INSTANTIATE_TEST_SUITE_P(Exact, ArithmeticCase, ::testing::ValuesIn(kExact), caseName);
INSTANTIATE_TEST_SUITE_P(SignedZeros, ArithmeticCase, ::testing::ValuesIn(kSignedZeros), caseName);
INSTANTIATE_TEST_SUITE_P(TiesToEven, ArithmeticCase, ::testing::ValuesIn(kTiesToEven), caseName);
INSTANTIATE_TEST_SUITE_P(AlignedSums, ArithmeticCase, ::testing::ValuesIn(kAlignedSums), caseName);
INSTANTIATE_TEST_SUITE_P(NextBinade, ArithmeticCase, ::testing::ValuesIn(kNextBinade), caseName);
INSTANTIATE_TEST_SUITE_P(Overflow, ArithmeticCase, ::testing::ValuesIn(kOverflow), caseName);
INSTANTIATE_TEST_SUITE_P(Underflow, ArithmeticCase, ::testing::ValuesIn(kUnderflow), caseName);
INSTANTIATE_TEST_SUITE_P(PseudoDenormals, ArithmeticCase, ::testing::ValuesIn(kPseudoDenormals),
                         caseName);
INSTANTIATE_TEST_SUITE_P(NaNs, ArithmeticCase, ::testing::ValuesIn(kNaNs), caseName);
INSTANTIATE_TEST_SUITE_P(InvalidEncodings, ArithmeticCase, ::testing::ValuesIn(kInvalidEncodings),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Infinities, ArithmeticCase, ::testing::ValuesIn(kInfinities), caseName);
INSTANTIATE_TEST_SUITE_P(DivisionByZero, ArithmeticCase, ::testing::ValuesIn(kDivisionByZero),
                         caseName);
// Here the edge quotients go through div as apply calls it, and on x86 through the hardware too,
// which confirms the expectations that DivisionForm reuses below.
INSTANTIATE_TEST_SUITE_P(DivisionEdges, ArithmeticCase, ::testing::ValuesIn(kDivisionEdges),
                         caseName);

// The same quotients through each 128-by-64-bit division the unit has, not
// only the one this build chose: the reciprocal division with the build's
// product and with the product in 32-bit halves, which the targets without a
// divide instruction run.
class DivisionForm : public ::testing::TestWithParam<Case> {};

// The inner division is a template argument of divWith, so one binary can run several forms side
// by side. The checks are EXPECT and not ASSERT: a form that fails does not keep the later ones
// from running, and the label after each check tells which one it was.
TEST_P(DivisionForm, EveryFormGivesExpectedEncoding)
{
    const Case& c = GetParam();
    EXPECT_EQ(formatValue(detail::divWith<detail::divideWideReciprocal>(c.a, c.b)),
              formatValue(c.expected))
        << "reciprocal";
    EXPECT_EQ(formatValue(detail::divWith<detail::divideWidePortable>(c.a, c.b)),
              formatValue(c.expected))
        << "reciprocal on 32-bit halves";
#if TEVU_EXTENDED_HAVE_DIVQ
    // The forms built on a machine instruction are compiled in only where their macro is set, so
    // the number of checks in this test depends on the target. On a build with neither macro the
    // two reciprocal forms remain.
    EXPECT_EQ(formatValue(detail::divWith<detail::divideWideDivq>(c.a, c.b)),
              formatValue(c.expected))
        << "divq";
#endif
#if TEVU_EXTENDED_HAVE_DLGR
    EXPECT_EQ(formatValue(detail::divWith<detail::divideWideDlgr>(c.a, c.b)),
              formatValue(c.expected))
        << "dlgr";
#endif
}

// The prefix may repeat the one used for ArithmeticCase because the fixture's name is part of the
// full test name. Only division rows belong here: the test ignores the operation field and divides
// whatever it is given.
INSTANTIATE_TEST_SUITE_P(DivisionEdges, DivisionForm, ::testing::ValuesIn(kDivisionEdges),
                         caseName);

// Every 32-bit integer fits in the 64-bit significand, so nothing rounds and the expectations are
// exact.
TEST(FromUint32, GivesExactValue)
{
    struct Conversion {
        std::uint32_t value;
        Extended expected;
    };
    // The leading one has to move up to bit 63, and the exponent is 0x3FFF plus its original
    // position: 10 is 1.25 * 2^3, hence 0xA000000000000000 and 0x4002. Zero has no leading one and
    // needs exponent field 0. The two large values have bit 31 set and must stay positive, with
    // exponent 0x3FFF + 31 = 0x401E.
    constexpr Conversion conversions[] = {
        {0, kPlusZero},
        {1, kOne},
        {2, kTwo},
        {3, kThree},
        {10, {0xA000000000000000, 0x4002}},
        {0x80000000, {0x8000000000000000, 0x401E}},
        {0xFFFFFFFF, {0xFFFFFFFF00000000, 0x401E}},
    };
    for (const Conversion& conversion : conversions) {
        // One test covers all the values, so the message names the input; without it a failure
        // would not say which row it came from.
        EXPECT_EQ(formatValue(fromUint32(conversion.value)), formatValue(conversion.expected))
            << "fromUint32(" << conversion.value << ")";
    }
}

// The significand takes the first eight bytes and the sign and exponent the last two, each with
// its lowest byte first. All ten bytes differ, so a wrong order within a field or a wrong boundary
// between the fields changes one of the two values. The result must be the same on a big-endian
// host.
TEST(MemoryImage, LoadsLittleEndianFields)
{
    const unsigned char image[10] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC};
    const Extended value = loadImage(image);
    EXPECT_EQ(value.significand, 0xEFCDAB8967452301u);
    EXPECT_EQ(value.signExponent, 0xDCFEu);
}

// The image has ten bytes, while an Extended object may be larger because of padding. Storing the
// whole object would run over the neighbouring bytes, which the guards make visible.
TEST(MemoryImage, StoresExactlyTenBytes)
{
    // A value that does not occur in the image, so a guard cannot be mistaken for a stored byte.
    constexpr unsigned char guard = 0xA5;
    std::array<unsigned char, 16> buffer;
    buffer.fill(guard);
    // Offset 3 puts the image at indices 3 to 12 and leaves three guard bytes on either side, so a
    // write that starts too early or ends too late is caught.
    storeImage(buffer.data() + 3, {0xEFCDAB8967452301, 0xDCFE});
    const std::array<unsigned char, 16> expected = {guard, guard, guard, 0x01, 0x23, 0x45,
                                                    0x67,  0x89,  0xAB,  0xCD, 0xEF, 0xFE,
                                                    0xDC,  guard, guard, guard};
    EXPECT_EQ(buffer, expected);
}

// Loading and storing must carry the bits as they are, without normalising or refusing anything.
// The very first image shows why: its bytes run from 0x00 to 0x3F in steps of 7, which gives
// exponent 0x3F38 above a significand whose top byte is 0x31, an unnormal that arithmetic would
// answer with kIndefinite.
TEST(MemoryImage, RoundTripsEveryByte)
{
    // Each byte position holds a different value, so a swapped or shifted
    // byte shows.
    unsigned char image[10];
    // Steps of 10 give 26 images, and each byte position sees 26 different values over the loop.
    for (int start = 0; start < 256; start += 10) {
        for (int i = 0; i < 10; ++i) {
            // The cast wraps modulo 256: with start 250 the last byte is 313, stored as 57. Within
            // one image the offsets span only 63, so the ten bytes stay distinct even after
            // wrapping.
            image[i] = static_cast<unsigned char>(start + 7 * i);
        }
        unsigned char copy[10];
        storeImage(copy, loadImage(image));
        // The strings are built from a pointer range and so keep zero bytes, such as the first
        // byte of the first image; built from a bare pointer they would end there. Comparing the
        // arrays directly would compare their addresses.
        EXPECT_EQ(std::string(copy, copy + 10), std::string(image, image + 10));
    }
}

}  // namespace
}  // namespace tevu::extended::testing
