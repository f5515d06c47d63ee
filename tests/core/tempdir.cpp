// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace examora::test {

namespace fs = std::filesystem;

fs::path FsPath(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        throw std::runtime_error("no temporary folder: " + ec.message());
    }
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("examora-core-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(folder, ec)) {
            m_path = Utf8Path(folder);
            return;
        }
    }
    throw std::runtime_error("could not create a folder in " + Utf8Path(base));
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests take permissions away; give them back so that a non-root run can clean up.
    for (auto it = fs::recursive_directory_iterator(FsPath(m_path), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::permissions(FsPath(m_path), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FsPath(m_path), ec);
}

std::string TempDir::Path(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::string path = Path(name);
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    EXPECT_TRUE(out) << "could not write " << path;
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    EXPECT_TRUE(in) << "could not read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace examora::test
