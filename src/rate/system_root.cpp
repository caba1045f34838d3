// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/system_root.hpp"

namespace tevu::rate {

std::string systemRoot() { return "/"; }

}  // namespace tevu::rate
