# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

# tevu_processor_family(PROCESSOR OUT): the processor family of a
# CMAKE_SYSTEM_PROCESSOR, in the spellings of Linux's `uname -m`, of the
# toolchain files and of the other systems (amd64, arm64, ARM64): x86,
# aarch64, arm, riscv, powerpc, s390x, wasm or generic. src/CMakeLists.txt
# decides the family of the build with it, and the check of
# packaging/targets.tsv the family of each row.
function(tevu_processor_family processor out)
  if(processor MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    set(family x86)
  elseif(processor MATCHES "^(aarch64|arm64|ARM64)$")
    set(family aarch64)
  elseif(processor MATCHES "^(arm|armv[6-8].*)$")
    set(family arm)
  elseif(processor MATCHES "^riscv(32|64)$")
    set(family riscv)
  elseif(processor MATCHES "^(ppc64|ppc64le|powerpc64|powerpc64le)$")
    set(family powerpc)
  elseif(processor MATCHES "^s390x$")
    set(family s390x)
  elseif(processor MATCHES "^wasm(32|64)$")
    set(family wasm)
  else()
    set(family generic)
  endif()
  set(${out} ${family} PARENT_SCOPE)
endfunction()
