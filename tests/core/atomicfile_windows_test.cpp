// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"
#include "filecases.h"
#include "listing.h"
#include "nativefile.h"
#include "tempdir.h"
#include "testfile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::FailureCase;
using test::Failures;
using test::FsPath;
using test::Listing;
using test::ReadBytes;
using test::TempDir;

// The file opened the way another program would, held until the end of the scope.
class OpenElsewhere {
  public:
    OpenElsewhere(const std::string& path, DWORD share)
        : m_handle(::CreateFileW(FsPath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;
    ~OpenElsewhere() {
        if (IsOpen()) {
            ::CloseHandle(m_handle);
        }
    }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

  private:
    HANDLE m_handle;
};

void setReadOnly(const std::string& path, bool readOnly) {
    const std::wstring wide = FsPath(path).wstring();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), readOnly
                                                       ? attributes | FILE_ATTRIBUTE_READONLY
                                                       : attributes & ~FILE_ATTRIBUTE_READONLY));
}

// Windows keeps a read-only file from being replaced by anyone, administrators included.
TEST(WindowsAtomicFile, ReadOnlyTargetIsRefusedAndKept) {
    TempDir dir;
    const std::string path = dir.Write("Контрольная.exm", "old bytes");
    setReadOnly(path, true);

    const auto error = WriteTestFile(path, "new\n");

    ASSERT_TRUE(error);
    EXPECT_EQ(error->action, FileError::Action::Create);
    EXPECT_EQ(error->path, path);
    EXPECT_EQ(error->code, EACCES);
    EXPECT_EQ(ReadBytes(path), "old bytes");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"Контрольная.exm"});
    setReadOnly(path, false);
    ASSERT_FALSE(WriteTestFile(path, "new\n"));
}

// A program that holds the file without letting others delete it blocks the replace. One that
// shares delete access may or may not, by the version of Windows; either way the file is whole.
TEST(WindowsAtomicFile, TargetOpenElsewhereIsKeptWhole) {
    struct Case {
        const char* name;
        DWORD share;
        bool mayReplace;
    };
    for (const Case& c :
         {Case{"read sharing only", FILE_SHARE_READ, false}, Case{"nothing shared", 0, false},
          Case{"delete shared", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("t.exm", "old bytes");
        std::optional<FileError> error;
        {
            OpenElsewhere other(path, c.share);
            ASSERT_TRUE(other.IsOpen());
            error = WriteFileAtomically(path, "new bytes");
        }
        if (!c.mayReplace) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->action, FileError::Action::Replace);
            EXPECT_EQ(error->path, path);
            EXPECT_EQ(error->code, EBUSY);
        }
        EXPECT_EQ(ReadBytes(path), error ? "old bytes" : "new bytes");
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"});
        // Once the other program lets go, the save goes through.
        ASSERT_FALSE(WriteFileAtomically(path, "later"));
        EXPECT_EQ(ReadBytes(path), "later");
    }
}

// The replacement is a new file; what marks the old one for the user comes over to it.
TEST(WindowsAtomicFile, HiddenFileStaysHidden) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    const std::wstring wide = FsPath(path).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));

    ASSERT_FALSE(WriteFileAtomically(path, "new bytes"));

    EXPECT_EQ(ReadBytes(path), "new bytes");
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(WindowsAtomicFile, BackslashesSeparateFoldersToo) {
    TempDir dir;
    std::string native = dir.Path("t.exm");
    for (char& c : native) {
        if (c == '/') {
            c = '\\';
        }
    }
    ASSERT_FALSE(WriteFileAtomically(native, "bytes"));
    EXPECT_EQ(ReadBytes(dir.Path("t.exm")), "bytes");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"});
}

// What the cleanup above relies on: while a save writes its temporary file, nobody else may open
// it, in any sharing mode, nor delete it; once closed it is an ordinary stale file.
TEST(WindowsAtomicFile, TemporaryFileOfASaveIsSharedWithNobody) {
    TempDir dir;
    const std::string temporary = dir.Path(".t.exm.0000aaaa.tmp");
    native::File file;
    ASSERT_EQ(native::CreateNew(temporary, file), 0);
    struct Open {
        const char* name;
        DWORD access;
    };
    for (const Open& o : {Open{"read", GENERIC_READ}, Open{"write", GENERIC_WRITE},
                          Open{"attributes only", FILE_READ_ATTRIBUTES | DELETE}}) {
        SCOPED_TRACE(o.name);
        const HANDLE other = ::CreateFileW(FsPath(temporary).c_str(), o.access,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (other != INVALID_HANDLE_VALUE) {
            ::CloseHandle(other);
        }
    }
    EXPECT_FALSE(::DeleteFileW(FsPath(temporary).c_str()));
    native::RemoveIfStale(temporary);
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{".t.exm.0000aaaa.tmp"});

    ASSERT_EQ(file.Close(), 0);
    native::RemoveIfStale(temporary);
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

// A save in progress holds its temporary file without sharing it; that file must survive the
// cleanup of another save, and so must one that some other program holds.
TEST(WindowsAtomicFile, CleanupLeavesTemporaryFilesHeldOpen) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    const std::string saving = dir.Write(".t.exm.11112222.tmp", "partial");
    const std::string reading = dir.Write(".t.exm.33334444.tmp", "partial");
    dir.Write(".t.exm.0123abcd.tmp", "stale");
    OpenElsewhere save(saving, 0);
    OpenElsewhere reader(reading, FILE_SHARE_READ);
    ASSERT_TRUE(save.IsOpen());
    ASSERT_TRUE(reader.IsOpen());

    ASSERT_FALSE(WriteFileAtomically(path, "new bytes"));

    EXPECT_EQ(Listing(dir.Path()),
              (std::set<std::string>{".t.exm.11112222.tmp", ".t.exm.33334444.tmp", "t.exm"}));
    EXPECT_EQ(ReadBytes(path), "new bytes");
}

// Windows's twin of a FIFO in the way: a device name, which names the device in every folder.
INSTANTIATE_TEST_SUITE_P(WindowsAtomicFile, Failures,
                         ::testing::Values(FailureCase{
                             "NulDeviceInTheWay", [](const TempDir& d) { return d.Path("NUL"); },
                             FileError::Action::Create, 0, FileError::Cause::NotAFile}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
