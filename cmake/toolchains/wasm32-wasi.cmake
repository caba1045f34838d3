# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# WebAssembly with the WASI system interface (preview 1): clang++ 14 for
# wasm32-wasi, Debian's WASI C library (wasi-libc), its libc++ and libc++abi
# (libc++-14-dev-wasm32, libc++abi-14-dev-wasm32), compiler-rt's builtins
# (libclang-rt-14-dev-wasm32) and wasm-ld (lld-14). long double is a software
# IEEE binary128 there, so ext80 is computed by the software unit. Programs
# run under node's WASI (cmake/wasi-run.mjs), as qemu-user runs the other
# cross targets' programs.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_SYSTEM_VERSION 1)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasm-ld reads an archive through its symbol index, which only the LLVM
# archiver writes for WebAssembly objects; the other binary tools are LLVM's
# too (llvm-14), as the GNU ones do not read WebAssembly.
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_NM llvm-nm-14 CACHE FILEPATH "")
set(CMAKE_OBJDUMP llvm-objdump-14 CACHE FILEPATH "")
set(CMAKE_STRIP llvm-strip-14 CACHE FILEPATH "")
# Debian's clang adds the host's /usr/include behind the WASI headers, where
# a header that WASI lacks would quietly come from glibc: only the WASI
# headers and the compiler's own are searched.
# C++ exceptions are off: Debian's C++ runtime for wasm32 is built without
# them (its libc++abi has no __cxa_throw), so a failure that would throw (a
# vector beyond its maximum size) aborts instead.
set(CMAKE_C_FLAGS_INIT "-nostdlibinc -isystem /usr/include/wasm32-wasi")
set(CMAKE_CXX_FLAGS_INIT "-nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 -isystem /usr/include/wasm32-wasi -fno-exceptions")
# The compile flags reach the link line too, where the header paths have
# nothing to do.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# node's WASI runs the programs; --no-warnings keeps its notice that WASI is
# experimental off standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR node;--no-warnings;${CMAKE_CURRENT_LIST_DIR}/../wasi-run.mjs)
