// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace examora::test {

namespace {

constexpr uid_t kNobodyId = 65534;
constexpr int kNotRun = 255;

std::optional<int> fork(const std::function<int()>& fn, bool dropPrivileges) {
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (dropPrivileges && (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 ||
                               ::setuid(kNobodyId) != 0 || ::geteuid() == 0)) {
            ::_exit(kNotRun);
        }
        ::_exit(fn() % kNotRun);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kNotRun) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

} // namespace

std::optional<int> RunInChild(const std::function<int()>& fn) {
    return fork(fn, false);
}

std::optional<int> RunUnprivileged(const std::function<int()>& fn) {
    if (::geteuid() != 0) {
        return fn();
    }
    return fork(fn, true);
}

} // namespace examora::test
