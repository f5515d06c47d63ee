// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalthread.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <algorithm>
#include <vector>

namespace examora {
namespace {

struct Registry {
    QMutex mutex;
    QWaitCondition ended;
    int running = 0;
    std::vector<JournalThread*> retired;
};

Registry& registry() {
    static Registry* r = new Registry; // outlives threads still running at exit
    return *r;
}

#ifdef _WIN32
// With this toolchain a thread's thread_local destructors can run after its emulated thread
// storage is gone. Qt keeps the stack of its compiled regular expressions in one (the server
// driver matches one on connecting), and a thread ending there crashed holding the runtime's
// thread-key lock, so the program never ended. Interpreted matching never touches it; this has
// to be set before the first expression is compiled, hence before main.
[[maybe_unused]] const bool kRegexpJitOff =
    qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT") || qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif

} // namespace

JournalThread::JournalThread(const QString& name, std::function<void()> task)
    : m_task(std::move(task)) {
    setObjectName(name);
}

void JournalThread::run() {
    Registry& r = registry();
    {
        const QMutexLocker lock(&r.mutex);
        ++r.running;
    }
    if (m_task)
        m_task();
    else
        exec();
    const QMutexLocker lock(&r.mutex);
    --r.running;
    r.ended.wakeAll();
}

void JournalThread::retire() {
    requestInterruption();
    quit();
    Registry& r = registry();
    std::vector<JournalThread*> done;
    {
        const QMutexLocker lock(&r.mutex);
        r.retired.push_back(this);
        // Those retired earlier that have ended since are freed now.
        auto ended = std::stable_partition(r.retired.begin(), r.retired.end(),
                                           [](JournalThread* t) { return !t->isFinished(); });
        done.assign(ended, r.retired.end());
        r.retired.erase(ended, r.retired.end());
    }
    for (JournalThread* t : done) {
        t->wait();
        delete t;
    }
}

void JournalThread::RunDetached(const QString& name, std::function<void()> task) {
    auto* thread = new JournalThread(name, std::move(task));
    thread->start();
    thread->retire();
}

ReplyChannel::ReplyChannel() : m_context(new QObject) {}

ReplyChannel::~ReplyChannel() {
    close();
}

void ReplyChannel::send(std::function<void()> reply) {
    const QMutexLocker lock(&m_mutex);
    // Posted under the lock: the context is deleted only after closing, which drops the post.
    if (!m_closed && reply)
        QMetaObject::invokeMethod(m_context, std::move(reply), Qt::QueuedConnection);
}

bool ReplyChannel::isClosed() {
    const QMutexLocker lock(&m_mutex);
    return m_closed;
}

void ReplyChannel::close() {
    {
        const QMutexLocker lock(&m_mutex);
        if (m_closed)
            return;
        m_closed = true;
    }
    delete m_context;
    m_context = nullptr;
}

int RunningJournalThreads() {
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    return r.running;
}

bool WaitForJournalThreads(int timeoutMs) {
    Registry& r = registry();
    const QDeadlineTimer deadline(timeoutMs);
    std::vector<JournalThread*> done;
    bool allEnded = false;
    {
        QMutexLocker lock(&r.mutex);
        while (r.running > 0 && r.ended.wait(&r.mutex, deadline)) {
        }
        allEnded = r.running == 0;
        // With none running, those not yet marked finished are past their last call.
        auto ended =
            std::stable_partition(r.retired.begin(), r.retired.end(), [allEnded](JournalThread* t) {
                return !allEnded && !t->isFinished();
            });
        done.assign(ended, r.retired.end());
        r.retired.erase(ended, r.retired.end());
    }
    for (JournalThread* t : done) {
        t->wait();
        delete t;
    }
    return allEnded;
}

} // namespace examora
