// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace tevu {

// Windows' own words for an error code of GetLastError, on one line.
std::string windowsErrorText(unsigned long code);

}  // namespace tevu
