// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu_rate_standin reads the system's files from a fake tree when a test
// names one (rate/system_root.hpp):
//   TEVU_STANDIN_SYSTEM_ROOT=FOLDER  proc/... and sys/... are read under
//                                    FOLDER rather than under /

#include <cstdlib>
#include <string>

#include "rate/system_root.hpp"

namespace tevu::rate {

std::string systemRoot()
{
    const char* root = std::getenv("TEVU_STANDIN_SYSTEM_ROOT");
    if (root == nullptr || *root == '\0') {
        return "/";
    }
    const std::string folder = root;
    return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace tevu::rate
