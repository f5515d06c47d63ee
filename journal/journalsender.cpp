#include "journalsender.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace examora {

namespace {
constexpr int kFirstRetryMs = 500;
constexpr int kLastRetryMs = 3000;
constexpr int kBatch = 50;
} // namespace

JournalSender::JournalSender(const QString& localPath, const ServerSettings& server)
    : m_localPath(localPath), m_server(server) {}

JournalSender::~JournalSender() = default;

int JournalSender::RetryDelayMs(int failuresInARow) {
    if (failuresInARow <= 1)
        return kFirstRetryMs;
    const int doublings = std::min(failuresInARow - 1, 8);
    return std::min(kFirstRetryMs << doublings, kLastRetryMs);
}

bool JournalSender::interrupted() const {
    return QThread::currentThread()->isInterruptionRequested();
}

void JournalSender::retryLater() {
    if (interrupted())
        return;
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &JournalSender::deliver);
    }
    ++m_failures;
    m_retry->start(RetryDelayMs(m_failures));
}

void JournalSender::deliver() {
    if (interrupted())
        return;
    if (m_retry)
        m_retry->stop(); // this pass is the retry
    JournalError error;
    if (!m_local) {
        m_local = JournalStore::OpenLocal(m_localPath, &error);
        if (!m_local) {
            emit status(-1, error);
            retryLater();
            return;
        }
    }
    for (;;) {
        if (interrupted())
            return;
        const auto ids = m_local->outbox(kBatch);
        if (!ids) {
            emit status(-1, m_local->lastFailure());
            m_local.reset();
            retryLater();
            return;
        }
        if (ids->empty()) {
            m_failures = 0;
            emit status(0, JournalError());
            return;
        }
        if (!m_remote) {
            m_remote = JournalStore::OpenServer(m_server, &error);
            if (!m_remote) {
                emit status(m_local->outboxCount(), error);
                retryLater();
                return;
            }
        }
        for (const QUuid& id : *ids) {
            if (interrupted())
                return;
            const auto record = m_local->details(id);
            if (!record) {
                // Deleted locally after it was queued: nothing left to send.
                m_local->dropFromOutbox(id);
                continue;
            }
            if (m_remote->insert(*record) == InsertOutcome::Failed) {
                error = m_remote->lastFailure();
                m_remote.reset(); // a fresh connection next time
                emit status(m_local->outboxCount(), error);
                retryLater();
                return;
            }
            // Only failures in a row make the pause longer.
            m_failures = 0;
            if (!m_local->dropFromOutbox(id)) {
                // Stored on the server but still queued: sent again later, kept once there.
                emit status(-1, m_local->lastFailure());
                retryLater();
                return;
            }
            emit delivered(id);
        }
    }
}

} // namespace examora
