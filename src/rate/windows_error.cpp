// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/windows_error.hpp"

#include <windows.h>

namespace tevu {

// Takes the system's message for the code, strips the line end, spaces and full stops behind it,
// and falls back to "error 5", say, when no text is left.
std::string windowsErrorText(unsigned long code)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // With nothing but such characters, or no text, npos + 1 wraps to 0 and the whole string goes.
    message.erase(message.find_last_not_of(" \r\n.") + 1);
    if (message.empty()) {
        return "error " + std::to_string(code);
    }
    return message;
}

}  // namespace tevu
