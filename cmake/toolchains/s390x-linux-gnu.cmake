# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# 64-bit IBM Z Linux, big-endian: long double is the IEEE 128-bit real, so
# ext80 is computed by the software unit, which keeps the 10-byte image
# little-endian on this host. Programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
# Debian's multiarch packages for this target (libbenchmark-dev:s390x and the
# like) sit in /usr/lib/s390x-linux-gnu and the shared /usr/include, which the
# cross compiler and linker search already; the second root lets find_package
# see their package files.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross root's loader takes the C and C++ libraries of the cross root: the
# host's ld.so.cache would hand it the multiarch copies in
# /usr/lib/s390x-linux-gnu, another build of the C library, and a loader and a
# C library of two builds crash.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu -E LD_LIBRARY_PATH=/usr/s390x-linux-gnu/lib)
