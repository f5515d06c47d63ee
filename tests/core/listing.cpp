#include "listing.h"

#include "tempdir.h"

#include <filesystem>

namespace examora::test {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(folder))) {
        names.insert(utf8(entry.path().filename()));
    }
    return names;
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(folder))) {
        const fs::path& path = entry.path();
        files[utf8(path)] = entry.is_symlink()        ? "-> " + utf8(fs::read_symlink(path))
                            : entry.is_regular_file() ? ReadBytes(utf8(path))
                                                      : "<dir>";
    }
    return files;
}

} // namespace examora::test
