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

std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    using Action = FileError::Action;
    auto failure = [&path](Action action, int code) {
        return std::optional<FileError>(native::ErrorOf(action, path, code));
    };
    if (path.empty()) {
        return failure(Action::Create, ENOENT);
    }

    native::SaveTarget target;
    if (int code = native::InspectSaveTarget(path, target)) {
        return failure(Action::Create, code);
    }
    const std::string folder = target.target.substr(0, native::FolderPrefixLength(target.target));
    // Keep the temporary name within NAME_MAX whatever the length of the target's name.
    const std::string name = target.target.substr(folder.size()).substr(0, 200);

    native::File file;
    std::string temp;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        temp = folder + tempName(name, hexSuffix());
        const int code = native::CreateNew(temp, file);
        if (code != 0 && code != EEXIST) {
            return failure(Action::Create, code);
        }
    }
    if (!file.IsOpen()) {
        return failure(Action::Create, EEXIST);
    }

    auto discard = [&](Action action, int code) {
        file.Close();
        native::RemoveFile(temp);
        return failure(action, code);
    };
    if (int code = native::CopyAttributes(target, file)) {
        return discard(Action::Write, code);
    }
    if (int code = native::WriteAll(file, bytes)) {
        return discard(Action::Write, code);
    }
    if (int code = native::FlushToDisk(file)) {
        return discard(Action::Write, code);
    }
    if (int code = file.Close()) {
        return discard(Action::Write, code);
    }
    if (int code = native::ReplaceWith(temp, target.target)) {
        native::RemoveFile(temp);
        return failure(Action::Replace, code);
    }
    // The new file is already complete, so a failure here changes nothing the caller could act on.
    native::SyncFolder(folder);
    removeStaleTemps(folder, name);
    return std::nullopt;
}

} // namespace examora
