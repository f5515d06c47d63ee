#include "childprocess.h"
#include "cp1251text.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace examora {
namespace {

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

} // namespace
} // namespace examora
