// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"
#include "filecases.h"
#include "nativefile.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::BadInput;
using test::BadInputs;
using test::FsPath;
using test::TempDir;

// A program that opened the file without sharing it: Windows's twin of a file nobody may read.
TEST(WindowsTestFile, FileLockedByAnotherProgramIsAnOpenError) {
    TempDir dir;
    const std::string path =
        dir.Write("t.exm", test::TestFileBytes(test::TwoQuestionExampleLines()));
    const HANDLE other = ::CreateFileW(FsPath(path).c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    int lines = -1;
    const auto error = CountTestLines(path, lines);
    TestRun run;
    const auto openError = run.OpenTest(path, "t.exm");
    ::CloseHandle(other);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->action, FileError::Action::Open);
    EXPECT_EQ(error->path, path);
    EXPECT_EQ(error->code, EBUSY);
    ASSERT_TRUE(openError);
    EXPECT_EQ(openError->code, EBUSY);
    EXPECT_EQ(lines, -1);
    EXPECT_TRUE(run.testPath.empty());

    ASSERT_FALSE(run.OpenTest(path, "t.exm"));
    EXPECT_EQ(run.questionCount, 2);
}

// The reader shares everything: while a test is read, another program may write to the file,
// rename it away and put a new one in its place, and the reader goes on with what it opened.
TEST(WindowsTestFile, AReaderLetsOthersWriteAndReplaceTheFile) {
    TempDir dir;
    const std::string path = dir.Write("Контрольная.exm", "old bytes");
    const std::string replacement = dir.Write("new.exm", "new bytes");
    native::File reader;
    ASSERT_EQ(native::OpenForReading(path, reader), 0);

    const HANDLE writer = ::CreateFileW(FsPath(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << "writing refused: " << ::GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(writer, "OLD", 3, &written, nullptr));
    ::CloseHandle(writer);
    char bytes[16] = {};
    int error = 0;
    EXPECT_EQ(native::ReadSome(reader, bytes, sizeof bytes, &error), 9);
    EXPECT_EQ(std::string(bytes, 9), "OLD bytes");

    const std::string old = dir.Path("Контрольная.bak");
    EXPECT_TRUE(::MoveFileExW(FsPath(path).c_str(), FsPath(old).c_str(), 0))
        << "renaming refused: " << ::GetLastError();
    EXPECT_TRUE(::MoveFileExW(FsPath(replacement).c_str(), FsPath(path).c_str(), 0))
        << "replacing refused: " << ::GetLastError();
    EXPECT_EQ(test::ReadBytes(path), "new bytes");
    EXPECT_EQ(native::ReadSome(reader, bytes, sizeof bytes, &error), 0) << "the end of the old";
    EXPECT_EQ(reader.Close(), 0);
    EXPECT_TRUE(::DeleteFileW(FsPath(old).c_str())) << "deleting refused: " << ::GetLastError();
}

// Devices have no end to count to: the NUL device in any folder, and as a device path.
INSTANTIATE_TEST_SUITE_P(
    WindowsTestFile, BadInputs,
    ::testing::Values(BadInput{"NulDevice", [](const TempDir& d) { return d.Path("NUL"); }, 0, 0,
                               FileError::Cause::NotAFile},
                      BadInput{"DevicePath",
                               [](const TempDir&) { return std::string("\\\\.\\NUL"); }, 0, 0,
                               FileError::Cause::NotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
