// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"
#include "tempdir.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Tables of file cases whose tests run on both systems; the cases that only one system can make
// (a FIFO, the NUL device) are instantiated beside that system's other tests.
namespace examora::test {

// A save that must fail and change nothing (atomicfile_test.cpp).
struct FailureCase {
    const char* name;
    std::function<std::string(const TempDir&)> make; // returns the path to write
    FileError::Action action;
    int code;
    FileError::Cause cause = FileError::Cause::System;
};

inline void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class Failures : public ::testing::TestWithParam<FailureCase> {
  protected:
    TempDir dir;
};

// A path no reader expects; every reader ends in a defined result (testfile_test.cpp).
struct BadInput {
    const char* name;
    std::function<std::string(const TempDir&)> make; // returns the path to read
    int errorCode;                                   // 0 with cause System: read normally
    int lineCount;                                   // when read normally
    FileError::Cause cause = FileError::Cause::System;
};

inline void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {
  protected:
    TempDir dir;
};

} // namespace examora::test
