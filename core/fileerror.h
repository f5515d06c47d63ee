// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace examora {

// What a file operation could not do, for the window to report. Core code never shows it.
struct FileError {
    enum class Action { Open, Create, Write, Replace };
    // System: code holds the errno. The others are refusals of the file itself; SameFile is a
    // target that is the file being read; TooManyToShuffle: line holds the most questions a run
    // shuffles.
    enum class Cause { System, NotAFile, LineTooLong, TooManyLines, SameFile, TooManyToShuffle };
    Action action = Action::Open;
    std::string path; // as given by the caller: UTF-8 on Windows, file-system bytes elsewhere
    int code = 0;     // errno value of the failing call
    Cause cause = Cause::System;
    long long line = 0; // LineTooLong, TooManyLines: the line (from 1) that broke the bound
};

// Why, in Russian (UTF-8), for the window and the tool alike: "Это папка, а не файл."
std::string FileErrorReason(const FileError& error);

} // namespace examora
