// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A stand-in for tevu.wasm that prints tevu's two lines, figure and all, and
// then fails with status 1 and a message, as tevu does when its report
// cannot be written whole: the page must show the failure, not the figure.

#include "platform/output.hpp"

int main()
{
    tevu::writeBanner();
    tevu::writeReport(7654321);
    tevu::failRun("cannot write the report to standard output: No space left on device");
}
