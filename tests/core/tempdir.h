// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace examora::test {

// A fresh folder for one test's files, removed with everything in it afterwards. Paths are
// UTF-8, as the core takes them.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return m_path; }
    std::string Path(std::string_view name) const;

    // Writes bytes exactly as given and returns the file's path.
    std::string Write(std::string_view name, std::string_view bytes) const;

  private:
    std::string m_path;
};

// The file-system path of a UTF-8 path, for the standard library's calls.
std::filesystem::path FsPath(const std::string& utf8);
// And back: the UTF-8 text of a file-system path.
std::string Utf8Path(const std::filesystem::path& path);

// The whole content of a file; fails the calling test when it cannot be read.
std::string ReadBytes(const std::string& path);

} // namespace examora::test
