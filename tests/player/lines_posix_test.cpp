// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/linereader.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

using player::FormError;

namespace {

// Only a regular file is read: a FIFO without a writer would hang, a device never end.
TEST(PosixLineFile, ReportsAnythingButARegularFileByName) {
    TempFolder folder;
    std::filesystem::create_directory("folder.txt");
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    for (const std::string name : {"missing.txt", "folder.txt", "fifo.txt", "zero.txt"}) {
        try {
            player::ReadLineFile(name);
            ADD_FAILURE() << name << ": no error";
        } catch (const FormError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
        }
    }
}

} // namespace
