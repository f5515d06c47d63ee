// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/linereader.h"
#include "tempfolder.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using player::FormError;

namespace {

// Only a file on a disk is read: a pipe would wait for a writer, a device never end.
TEST(WindowsLineFile, ReportsAnythingButAFileOnADiskByName) {
    TempFolder folder;
    std::filesystem::create_directory("folder.txt");
    const wchar_t* pipeName = L"\\\\.\\pipe\\examora-player-lines-test";
    const HANDLE pipe =
        ::CreateNamedPipeW(pipeName, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const std::string name : {"missing.txt", "folder.txt", "NUL", "CON", "\\\\.\\NUL",
                                   "\\\\.\\pipe\\examora-player-lines-test"}) {
        try {
            player::ReadLineFile(name);
            ADD_FAILURE() << name << ": no error";
        } catch (const FormError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
        }
    }
    ::CloseHandle(pipe);
}

// The name is UTF-8 and may name any folder; a program that holds the file open for writing
// does not keep the player from reading it.
TEST(WindowsLineFile, ReadsThroughACyrillicFolderWhileAnotherProgramWrites) {
    TempFolder folder;
    std::filesystem::create_directory(std::filesystem::path(u8"Викторина"));
    {
        std::ofstream out(std::filesystem::path(u8"Викторина/questions.txt"), std::ios::binary);
        out << "first\r\nsecond\r\n";
    }
    const HANDLE writer = ::CreateFileW(L"Викторина\\questions.txt", GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
    const player::LineList lines = player::ReadLineFile("Викторина/questions.txt");
    ::CloseHandle(writer);
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.line(1), "second");
}

} // namespace
