// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing.h"

#include "tempdir.h"

#include <filesystem>

namespace examora::test {

namespace fs = std::filesystem;

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(folder))) {
        names.insert(Utf8Path(entry.path().filename()));
    }
    return names;
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(folder))) {
        const fs::path& path = entry.path();
        files[Utf8Path(path)] = entry.is_symlink()        ? "-> " + Utf8Path(fs::read_symlink(path))
                                : entry.is_regular_file() ? ReadBytes(Utf8Path(path))
                                                          : "<dir>";
    }
    return files;
}

} // namespace examora::test
