# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# 64-bit Arm Linux: long double is a 128-bit real, so ext80 is computed by the
# software unit. Programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Debian's multiarch packages for this target (libbenchmark-dev:arm64 and the
# like) sit in /usr/lib/aarch64-linux-gnu and the shared /usr/include, which
# the cross compiler and linker search already; the second root lets
# find_package see their package files.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross root's loader takes the C and C++ libraries of the cross root: the
# host's ld.so.cache would hand it the multiarch copies in
# /usr/lib/aarch64-linux-gnu, another build of the C library, and a loader and
# a C library of two builds crash.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
