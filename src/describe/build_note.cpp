// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The build's description as data in the program, for a checker that reads
// it without running it: `readelf -p .tevubld tevu` prints, say,
// "ext80=x87 family=x86 version=V", V the project's version. Nothing refers
// to it, so "used" keeps it from the compiler and "retain" from the linker's
// garbage collection of sections. The section's name fits in the eight
// characters of a PE section's name, so that the Windows build carries it
// under the same name. The words come from the build's own decisions
// (src/CMakeLists.txt), and hold no path and no date. The note has a fixed
// size, zeros after its words, so that a tool can write other words in its
// place without moving the sections after it (as the fault test of
// check-package.sh does); a longer description does not compile.

#ifndef TEVU_BUILD_NOTE
#error "the build system passes TEVU_BUILD_NOTE"
#endif

namespace tevu {

// "retain" is ELF's SHF_GNU_RETAIN; PE and WebAssembly have no such flag.
#if defined(__ELF__)
[[gnu::used, gnu::retain, gnu::section(".tevubld")]] extern const char buildNote[64] =
    TEVU_BUILD_NOTE;
#else
[[gnu::used, gnu::section(".tevubld")]] extern const char buildNote[64] = TEVU_BUILD_NOTE;
#endif

}  // namespace tevu
