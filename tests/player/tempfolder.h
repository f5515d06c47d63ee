// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh temporary folder that is the current folder while the object lives; the previous
// current folder comes back and the folder is removed afterwards.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes exactly as given, no line-end translation.
    void write(const std::string& name, std::string_view bytes) const;
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};
