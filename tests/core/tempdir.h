#pragma once

#include <string>
#include <string_view>

namespace examora::test {

// A fresh folder for one test's files, removed with everything in it afterwards.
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

// The whole content of a file; fails the calling test when it cannot be read.
std::string ReadBytes(const std::string& path);

} // namespace examora::test
