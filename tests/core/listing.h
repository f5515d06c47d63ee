// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <set>
#include <string>

namespace examora::test {

// The names in a folder, to show that no temporary file was left behind.
std::set<std::string> Listing(const std::string& folder);

// Every file in the folder tree with its bytes, to show that a failed save changed nothing.
std::map<std::string, std::string> Snapshot(const std::string& folder);

} // namespace examora::test
