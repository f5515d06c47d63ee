#include "childprocess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace examora::test {

namespace {

constexpr uid_t NobodyId = 65534;
constexpr int NotRun = 255;

std::optional<int> Fork(const std::function<int()>& fn, bool dropPrivileges) {
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (dropPrivileges && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 ||
                               ::setuid(NobodyId) != 0 || ::geteuid() == 0)) {
            ::_exit(NotRun);
        }
        ::_exit(fn() % NotRun);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == NotRun) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

} // namespace

std::optional<int> RunInChild(const std::function<int()>& fn) {
    return Fork(fn, false);
}

std::optional<int> RunUnprivileged(const std::function<int()>& fn) {
    if (::geteuid() != 0) {
        return fn();
    }
    return Fork(fn, true);
}

} // namespace examora::test
