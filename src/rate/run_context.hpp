// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <ctime>
#include <string>

namespace tevu::rate {

// `moment` as local time in ISO 8601 with the offset from UTC:
// "2026-11-01T02:11:38+01:00".
std::string isoLocalTime(std::time_t moment);

}  // namespace tevu::rate
