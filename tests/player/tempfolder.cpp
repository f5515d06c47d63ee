// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempfolder.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

TempFolder::TempFolder() : m_previous(std::filesystem::current_path()) {
    // A name nobody has taken: create_directory says whether this call made it.
    std::random_device random;
    for (int tries = 0; m_path.empty(); ++tries) {
        if (tries == 100)
            throw std::runtime_error("cannot make a temporary folder");
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("player-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate))
            m_path = candidate;
    }
    std::filesystem::current_path(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void TempFolder::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(m_path / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}
