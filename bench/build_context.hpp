// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

namespace tevu::bench {

// Adds the build to the report's context: `compiler` (name and version),
// `build_type`, `build_flags` (the compiler flags of this build) and `ext80`
// (`x87` or `software`, how the ext80 kernels compute).
void addBuildContext();

}  // namespace tevu::bench
