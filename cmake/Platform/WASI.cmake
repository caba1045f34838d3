# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# The WebAssembly System Interface as a CMake system (CMAKE_SYSTEM_NAME WASI,
# cmake/toolchains/wasm32-wasi.cmake), which CMake 3.25 does not know itself.
# A program is one WebAssembly module, named for it with .wasm; there are no
# shared libraries.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
