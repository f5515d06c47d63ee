// SPDX-License-Identifier: GPL-3.0-or-later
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

std::string everyByte() {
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
    for (const std::string& bytes : {everyByte(), std::string("new\r\nbytes"), std::string()}) {
        ASSERT_FALSE(WriteFileAtomically(old, bytes));
        EXPECT_EQ(ReadBytes(old), bytes);
    }
    const std::string fresh = dir.Path("new.exm");
    ASSERT_FALSE(WriteFileAtomically(fresh, everyByte()));
    EXPECT_EQ(ReadBytes(fresh), everyByte());
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"new.exm", "old.exm"}));
}

// A save made in pieces replaces the old file only at Commit: one given up (Discard, or the
// object gone) leaves the old bytes and nothing beside them.
TEST(AtomicFile, PiecesReplaceTheOldFileOnlyWhenCommitted) {
    TempDir dir;
    const std::string path = dir.Write("test.exm", "old");
    const std::function<void(AtomicFile&)> giveUps[] = {
        [](AtomicFile& file) { file.Discard(); }, [](AtomicFile&) {}, // the object's end
    };
    for (const auto& giveUp : giveUps) {
        {
            AtomicFile file;
            ASSERT_FALSE(file.Begin(path));
            ASSERT_FALSE(file.Write(std::string(300000, 'x')));
            EXPECT_EQ(ReadBytes(path), "old");
            EXPECT_EQ(Listing(dir.Path()).size(), 2U); // the save's temporary file beside it
            giveUp(file);
        }
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"test.exm"}));
    }
    AtomicFile file;
    ASSERT_FALSE(file.Begin(path));
    for (const std::string& piece : {everyByte(), std::string(), std::string("end")}) {
        ASSERT_FALSE(file.Write(piece));
    }
    ASSERT_FALSE(file.Commit());
    EXPECT_EQ(ReadBytes(path), everyByte() + "end");
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"test.exm"}));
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

// ---- Temporary files left by killed saves ---------------------------------------------------

// Only the stale temporary files of the saved file go: other files' and anything that merely
// looks like one stay. What each system adds (locks, FIFOs, links, open files) is beside its
// own tests.
TEST(AtomicFile, CleanupTakesOnlyStaleTemporaryFilesOfTheSavedFile) {
    struct Entry {
        const char* name;
        bool folder;
        bool removed;
    };
    // Names that differ only in case are one file on Windows; the POSIX tests check those.
    const Entry entries[] = {
        {".t.exm.0123abcd.tmp", false, true},      {".t.exm.deadbeef.tmp", false, true},
        {".other.exm.0123abcd.tmp", false, false}, {".t.exm.0123abc.tmp", false, false},
        {".t.exm.0123abcd.tmp~", false, false},    {"t.exm.0123abcd.tmp", false, false},
        {".t.exm.0123abcd.tmp.bak", false, false}, {".t.exm.bbbb0000.tmp", true, false},
    };
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    ASSERT_TRUE(std::filesystem::create_directory(test::FsPath(dir.Path("sub"))));
    dir.Write("sub/.t.exm.0123abcd.tmp", "other folder");
    for (const Entry& e : entries) {
        if (e.folder) {
            ASSERT_TRUE(std::filesystem::create_directory(test::FsPath(dir.Path(e.name))));
        } else {
            dir.Write(e.name, "partial");
        }
    }

    ASSERT_FALSE(WriteFileAtomically(path, "new bytes"));

    const auto left = Listing(dir.Path());
    for (const Entry& e : entries) {
        EXPECT_EQ(left.count(e.name), e.removed ? 0u : 1u) << e.name;
    }
    EXPECT_EQ(ReadBytes(dir.Path("sub/.t.exm.0123abcd.tmp")), "other folder");
    EXPECT_EQ(ReadBytes(path), "new bytes");
}

} // namespace
} // namespace examora
