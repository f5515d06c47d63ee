// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"
#include "childprocess.h"
#include "filecases.h"
#include "listing.h"
#include "nativefile.h"
#include "tempdir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace examora {
namespace {

using test::FailureCase;
using test::Failures;
using test::Listing;
using test::ReadBytes;
using test::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class Umask {
  public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

  private:
    mode_t m_old;
};

TEST(PosixAtomicFile, ReplacesTheWholeFileAndKeepsItsPermissionBits) {
    TempDir dir;
    Umask umask(022);
    for (mode_t mode : {0600, 0640, 0664, 0751, 0604}) {
        const std::string path = dir.Write("t.exm", std::string(10000, 'o'));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_FALSE(WriteFileAtomically(path, "new\r\nbytes"));
        EXPECT_EQ(ReadBytes(path), "new\r\nbytes");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"});
    }
}

TEST(PosixAtomicFile, NewFileGetsTheUsualModeAndEmptyBytesAreWritten) {
    TempDir dir;
    Umask umask(027);
    const std::string path = dir.Path("new.exm");
    ASSERT_FALSE(WriteFileAtomically(path, ""));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(modeOf(path), 0640u);
}

struct LinkCase {
    const char* name;
    // Makes the link (and what it points to) in dir; returns {path to write, file that changes}.
    std::function<std::pair<std::string, std::string>(const TempDir&)> make;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class SymbolicLinks : public ::testing::TestWithParam<LinkCase> {
  protected:
    Umask umask{027}; // what a file created through a dangling link gets: 0640
    TempDir dir;
};

TEST_P(SymbolicLinks, AreFollowedToTheirTarget) {
    const auto [link, target] = GetParam().make(dir);
    std::string before(4096, '\0');
    before.resize(static_cast<std::size_t>(::readlink(link.c_str(), before.data(), before.size())));

    ASSERT_FALSE(WriteFileAtomically(link, "replaced"));

    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    std::string after(4096, '\0');
    after.resize(static_cast<std::size_t>(::readlink(link.c_str(), after.data(), after.size())));
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadBytes(target), "replaced");
    EXPECT_EQ(modeOf(target), 0640u);
    // No temporary file left beside the link or the target.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A link that cannot be made fails the case instead of leaving it to test something else.
void makeLink(const char* target, const std::string& path) {
    EXPECT_EQ(::symlink(target, path.c_str()), 0) << path << ": " << std::strerror(errno);
}

std::string makeTarget(const TempDir& d, const std::string& name) {
    std::string path = d.Write(name, "old");
    ::chmod(path.c_str(), 0640);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    PosixAtomicFile, SymbolicLinks,
    ::testing::Values(LinkCase{"Absolute",
                               [](const TempDir& d) {
                                   const std::string target = makeTarget(d, "target.exm");
                                   makeLink(target.c_str(), d.Path("link.exm"));
                                   return std::pair(d.Path("link.exm"), target);
                               }},
                      LinkCase{"RelativeIntoAnotherFolder",
                               [](const TempDir& d) {
                                   ::mkdir(d.Path("a").c_str(), 0755);
                                   ::mkdir(d.Path("b").c_str(), 0755);
                                   const std::string target = makeTarget(d, "b/target.exm");
                                   makeLink("../b/target.exm", d.Path("a/link.exm"));
                                   return std::pair(d.Path("a/link.exm"), target);
                               }},
                      LinkCase{"ChainOfTwo",
                               [](const TempDir& d) {
                                   const std::string target = makeTarget(d, "target.exm");
                                   makeLink("target.exm", d.Path("second.exm"));
                                   makeLink("second.exm", d.Path("first.exm"));
                                   return std::pair(d.Path("first.exm"), target);
                               }},
                      LinkCase{"DanglingCreatesTheTarget",
                               [](const TempDir& d) {
                                   makeLink("later.exm", d.Path("link.exm"));
                                   return std::pair(d.Path("link.exm"), d.Path("later.exm"));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(PosixAtomicFile, Failures,
                         ::testing::Values(
                             // Links that point at each other end in ELOOP, not in an endless walk.
                             FailureCase{"SymbolicLinkLoop",
                                         [](const TempDir& d) {
                                             makeLink("b.exm", d.Path("a.exm"));
                                             makeLink("a.exm", d.Path("b.exm"));
                                             return d.Path("a.exm");
                                         },
                                         FileError::Action::Create, ELOOP},
                             // Replacing it would take a FIFO or device away from whatever uses it.
                             FailureCase{"FifoInTheWay",
                                         [](const TempDir& d) {
                                             ::mkfifo(d.Path("t.exm").c_str(), 0644);
                                             return d.Path("t.exm");
                                         },
                                         FileError::Action::Create, 0, FileError::Cause::NotAFile}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails half way, as on a full disk: the file-size limit stops it for root too.
TEST(PosixAtomicFile, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    const auto code = test::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 0;
        }
        const auto error = WriteFileAtomically(path, std::string(100000, 'n'));
        return error && error->action == FileError::Action::Write && error->path == path
                   ? error->code
                   : 0;
    });
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, EFBIG);
    EXPECT_EQ(ReadBytes(path), "old bytes");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"});
}

TEST(PosixAtomicFile, NoWritePermissionLeavesTheOldFile) {
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    };
    for (const Case& c : {Case{"folder without write permission", 0555, 0666},
                          Case{"read-only file", 0777, 0444}}) {
        TempDir dir;
        const std::string path = dir.Write("t.exm", "old bytes");
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.Path().c_str(), c.folderMode), 0);
        const auto code = test::RunUnprivileged([&] {
            const auto error = WriteFileAtomically(path, "new");
            return error && error->action == FileError::Action::Create && error->path == path
                       ? error->code
                       : 0;
        });
        if (!code) {
            GTEST_SKIP() << "running as root and could not switch to user nobody";
        }
        EXPECT_EQ(*code, EACCES) << c.name;
        EXPECT_EQ(ReadBytes(path), "old bytes") << c.name;
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"}) << c.name;
        ::chmod(dir.Path().c_str(), 0755);
    }
}

// ---- Temporary files left by killed saves ---------------------------------------------------

// A save killed in the middle of its write, as by a signal: its temporary file stays behind.
void killSaveMidWrite(const std::string& path) {
    test::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            WriteFileAtomically(path, std::string(100000, 'n'));
        }
        return 0;
    });
}

TEST(PosixAtomicFile, NextSaveRemovesWhatKilledSavesLeft) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    killSaveMidWrite(path);
    killSaveMidWrite(path);
    const auto left = Listing(dir.Path());
    ASSERT_EQ(left.size(), 3u) << "the killed saves left no temporary files";
    for (const std::string& name : left) {
        EXPECT_TRUE(name == "t.exm" || name.starts_with(".t.exm.")) << name;
    }
    EXPECT_EQ(ReadBytes(path), "old bytes");

    ASSERT_FALSE(WriteFileAtomically(path, "new bytes"));
    EXPECT_EQ(ReadBytes(path), "new bytes");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.exm"});
}

// A save in progress holds the lock on its temporary file; FIFOs, links and upper-case hex digits
// only look like one.
TEST(PosixAtomicFile, CleanupLeavesLockedFilesFifosAndLinks) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", "old bytes");
    dir.Write("victim", "kept");
    const std::string locked = dir.Write(".t.exm.11112222.tmp", "partial");
    native::File holder;
    holder.Adopt(::open(locked.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(holder.IsOpen());
    ASSERT_EQ(::flock(static_cast<int>(holder.Native()), LOCK_EX), 0);
    ASSERT_EQ(::mkfifo(dir.Path(".t.exm.ffff0000.tmp").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("victim", dir.Path(".t.exm.aaaa0000.tmp").c_str()), 0);
    dir.Write(".t.exm.0123abcd.tmp", "stale");
    dir.Write(".t.exm.0123ABCD.tmp", "not ours");

    ASSERT_FALSE(WriteFileAtomically(path, "new bytes"));

    EXPECT_EQ(
        Listing(dir.Path()),
        (std::set<std::string>{".t.exm.0123ABCD.tmp", ".t.exm.11112222.tmp", ".t.exm.aaaa0000.tmp",
                               ".t.exm.ffff0000.tmp", "t.exm", "victim"}));
    EXPECT_EQ(ReadBytes(dir.Path("victim")), "kept");
    EXPECT_EQ(ReadBytes(path), "new bytes");
}

} // namespace
} // namespace examora
