# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# 32-bit Arm Linux, hard float: long double is the 64-bit double and the
# compiler has no unsigned __int128, so ext80 is computed by the software unit
# with its double-width arithmetic in 32-bit halves. Programs run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# Debian's multiarch packages for this target (libbenchmark-dev:armhf and the
# like) sit in /usr/lib/arm-linux-gnueabihf and the shared /usr/include, which
# the cross compiler and linker search already; the second root lets
# find_package see their package files.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross root's loader takes the C and C++ libraries of the cross root: the
# host's ld.so.cache would hand it the multiarch copies in /usr/lib/arm-linux-
# gnueabihf, another build of the C library, and a loader and a C library of
# two builds crash.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf -E LD_LIBRARY_PATH=/usr/arm-linux-gnueabihf/lib)
