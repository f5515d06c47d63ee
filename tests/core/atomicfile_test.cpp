#include "atomicfile.h"
#include "filecases.h"
#include "listing.h"
#include "tempdir.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Listing;
using test::ReadBytes;
using test::Snapshot;
using test::TempDir;

std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes + "\r\n\n\r\x1A";
}

// No line-end translation and nothing dropped at byte 1A, on either system.
TEST(AtomicFile, WritesExactlyTheseBytesOverAnOldFileAndIntoANewOne) {
    TempDir dir;
    const std::string old = dir.Write("old.exm", std::string(10000, 'o'));
    for (const std::string& bytes : {EveryByte(), std::string("new\r\nbytes"), std::string()}) {
        ASSERT_FALSE(WriteFileAtomically(old, bytes));
        EXPECT_EQ(ReadBytes(old), bytes);
    }
    const std::string fresh = dir.Path("new.exm");
    ASSERT_FALSE(WriteFileAtomically(fresh, EveryByte()));
    EXPECT_EQ(ReadBytes(fresh), EveryByte());
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"new.exm", "old.exm"}));
}

// ---- Failures: the old file stays as it was, no temporary file is left ---------------------

using test::FailureCase;
using test::Failures;

TEST_P(Failures, LeaveEverythingAsItWas) {
    const FailureCase& c = GetParam();
    const std::string path = c.make(dir);
    const auto before = Snapshot(dir.Path());

    const auto error = WriteFileAtomically(path, std::string(100000, 'n'));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->action, c.action);
    EXPECT_EQ(error->path, path);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->cause, c.cause);
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    AtomicFile, Failures,
    ::testing::Values(
        FailureCase{"MissingFolder", [](const TempDir& d) { return d.Path("missing/t.exm"); },
                    FileError::Action::Create, ENOENT},
        FailureCase{"FolderInTheWay",
                    [](const TempDir& d) {
                        std::filesystem::create_directory(test::FsPath(d.Path("t.exm")));
                        d.Write("t.exm/inside", "kept");
                        return d.Path("t.exm");
                    },
                    FileError::Action::Create, EISDIR},
        FailureCase{"PathUnderARegularFile",
                    [](const TempDir& d) { return d.Write("plain", "kept") + "/t.exm"; },
                    FileError::Action::Create, ENOTDIR},
        FailureCase{"EmptyPath", [](const TempDir&) { return std::string(); },
                    FileError::Action::Create, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
