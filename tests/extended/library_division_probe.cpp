// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A division the compiler hands to a library routine on every target: the
// widest unsigned integer divided by a variable. Its object file shows the
// check in check_no_library_division.cmake what a reference to such a
// routine looks like with this toolchain, so that the check cannot pass by
// looking in the wrong place.

#include <cstdint>

#if defined(__SIZEOF_INT128__)
using Widest = unsigned __int128;
#else
using Widest = std::uint64_t;
#endif

Widest tevuLibraryDivisionProbe(Widest dividend, Widest divisor) { return dividend / divisor; }
