// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include "nativefile.h"

#include <cerrno>
#include <chrono>
#include <vector>

namespace examora {

namespace {

std::string hexSuffix() {
    static unsigned counter = 0;
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long value = now ^ (native::ProcessId() << 32) ^
                               (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ULL);
    std::string suffix;
    for (int i = 0; i < 8; ++i, value >>= 4) {
        suffix.push_back("0123456789abcdef"[value & 0xF]);
    }
    return suffix;
}

constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kTempEnding = ".tmp";

// The temporary name of a save of `name`: "." name "." eight hex digits ".tmp".
std::string tempName(const std::string& name, const std::string& suffix) {
    return "." + name + "." + suffix + std::string(kTempEnding);
}

bool isTempNameOf(std::string_view entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + kSuffixLength + kTempEnding.size() ||
        !entry.starts_with(prefix) || !entry.ends_with(kTempEnding)) {
        return false;
    }
    const std::string_view suffix = entry.substr(prefix.size(), kSuffixLength);
    return suffix.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the temporary files that killed saves of `name` left in folder; the file layer
// leaves alone those of saves in progress and anything that is not a regular file.
void removeStaleTemps(const std::string& folder, const std::string& name) {
    std::vector<std::string> entries;
    if (native::ListFolder(folder, entries) != 0) {
        return;
    }
    for (const std::string& entry : entries) {
        if (isTempNameOf(entry, name)) {
            native::RemoveIfStale(folder + entry);
        }
    }
}

} // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

std::optional<FileError> AtomicFile::Failure(FileError::Action action, int code) const {
    return native::ErrorOf(action, m_path, code);
}

std::optional<FileError> AtomicFile::Begin(const std::string& path) {
    using Action = FileError::Action;
    Discard();
    m_path = path;
    if (path.empty()) {
        return Failure(Action::Create, ENOENT);
    }
    native::SaveTarget target;
    if (int code = native::InspectSaveTarget(path, target)) {
        return Failure(Action::Create, code);
    }
    m_folder = target.target.substr(0, native::FolderPrefixLength(target.target));
    // Keep the temporary name within NAME_MAX whatever the length of the target's name.
    m_name = target.target.substr(m_folder.size()).substr(0, 200);

    std::string temp;
    for (int attempt = 0; attempt < 100 && !m_file.IsOpen(); ++attempt) {
        temp = m_folder + tempName(m_name, hexSuffix());
        const int code = native::CreateNew(temp, m_file);
        if (code != 0 && code != EEXIST) {
            return Failure(Action::Create, code);
        }
    }
    if (!m_file.IsOpen()) {
        return Failure(Action::Create, EEXIST);
    }
    // Only a file made here is ever removed.
    m_temp = temp;
    if (int code = native::CopyAttributes(target, m_file)) {
        Discard();
        return Failure(Action::Write, code);
    }
    m_target = target.target;
    return std::nullopt;
}

std::optional<FileError> AtomicFile::Write(std::string_view bytes) {
    if (int code = native::WriteAll(m_file, bytes)) {
        Discard();
        return Failure(FileError::Action::Write, code);
    }
    return std::nullopt;
}

std::optional<FileError> AtomicFile::Commit() {
    using Action = FileError::Action;
    if (int code = native::FlushToDisk(m_file)) {
        Discard();
        return Failure(Action::Write, code);
    }
    if (int code = m_file.Close()) {
        Discard();
        return Failure(Action::Write, code);
    }
    if (int code = native::ReplaceWith(m_temp, m_target)) {
        Discard();
        return Failure(Action::Replace, code);
    }
    m_temp.clear();
    // The new file is already complete, so a failure here changes nothing the caller could act on.
    native::SyncFolder(m_folder);
    removeStaleTemps(m_folder, m_name);
    return std::nullopt;
}

void AtomicFile::Discard() {
    m_file.Close();
    if (!m_temp.empty()) {
        native::RemoveFile(m_temp);
        m_temp.clear();
    }
}

std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file;
    if (auto error = file.Begin(path)) {
        return error;
    }
    if (auto error = file.Write(bytes)) {
        return error;
    }
    return file.Commit();
}

} // namespace examora
