// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess.h"
#include "cp1251text.h"
#include "filecases.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace examora {
namespace {

using test::BadInput;
using test::BadInputs;
using test::TempDir;

TEST(PosixTestFilePermissions, UnreadableFileIsAnOpenError) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string path =
        dir.Write("t.exm", test::TestFileBytes(test::TwoQuestionExampleLines()));
    ::chmod(path.c_str(), 0);
    const auto code = test::RunUnprivileged([&] {
        int lines = -1;
        const auto error = CountTestLines(path, lines);
        TestRun run;
        const auto openError = run.OpenTest(path, "t.exm");
        const bool untouched = run.testPath.empty() && lines == -1;
        return error && openError && openError->code == error->code && untouched ? error->code : 0;
    });
    if (!code) {
        GTEST_SKIP() << "running as root and could not switch to user nobody";
    }
    EXPECT_EQ(*code, EACCES);
}

INSTANTIATE_TEST_SUITE_P(
    PosixTestFile, BadInputs,
    ::testing::Values(
        // Neither ends nor gives way: read, they would hang the window or fill the memory.
        BadInput{"FifoWithoutAWriter",
                 [](const TempDir& d) {
                     ::mkfifo(d.Path("fifo.exm").c_str(), 0644);
                     return d.Path("fifo.exm");
                 },
                 0, 0, FileError::Cause::NotAFile},
        BadInput{"EndlessDevice", [](const TempDir&) { return std::string("/dev/zero"); }, 0, 0,
                 FileError::Cause::NotAFile},
        BadInput{"LinkToADevice",
                 [](const TempDir& d) {
                     EXPECT_EQ(::symlink("/dev/zero", d.Path("zero.exm").c_str()), 0)
                         << std::strerror(errno);
                     return d.Path("zero.exm");
                 },
                 0, 0, FileError::Cause::NotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
