// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace examora {

// What the command line asks for: start with a test (or none), or print and end.
struct CommandLine {
    bool run = true;    // false: print `output` / `error` and end with `exitStatus`
    int exitStatus = 0; // 0 after --help and --version, 2 for a usage error
    QString testFile;   // absolute path of the test named on the command line, or empty
    QString output;     // for standard output
    QString error;      // for standard error
};

// Reads the program's arguments, the program name first.
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace examora
