// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

namespace examora::test {

// Runs fn in a forked child and returns its result (0..254); nullopt when the child did not
// get to run it. For failures that must not touch the test process (resource limits).
std::optional<int> RunInChild(const std::function<int()>& fn);

// Root passes every permission check, so permission failures are provoked as user "nobody" in
// a child process (or here, when not root). nullopt when the privileges could not be dropped.
std::optional<int> RunUnprivileged(const std::function<int()>& fn);

} // namespace examora::test
