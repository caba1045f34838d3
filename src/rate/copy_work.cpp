// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/copy_work.hpp"

namespace tevu::rate {

std::optional<CopyWork> countedWork() { return std::nullopt; }

}  // namespace tevu::rate
