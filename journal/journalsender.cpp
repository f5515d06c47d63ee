#include "journalsender.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace examora {

namespace {
constexpr int kFirstRetryMs = 1000;
constexpr int kLastRetryMs = 60000;
constexpr int kBatch = 50;
} // namespace

JournalSender::JournalSender(const QString& localPath, const ServerSettings& server)
    : m_localPath(localPath), m_server(server) {}

JournalSender::~JournalSender() = default;

void JournalSender::stop() {
    m_stopped = true;
    delete m_retry;
    m_retry = nullptr;
    m_remote.reset();
    m_local.reset();
}

void JournalSender::retryLater() {
    if (m_stopped)
        return;
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &JournalSender::deliver);
    }
    m_backoffMs = m_backoffMs == 0 ? kFirstRetryMs : std::min(m_backoffMs * 2, kLastRetryMs);
    m_retry->start(m_backoffMs);
}

bool JournalSender::connectRemote(QString* error) {
    if (!m_remote)
        m_remote = JournalStore::OpenServer(m_server, error);
    return m_remote != nullptr;
}

void JournalSender::deliver() {
    if (m_stopped)
        return;
    QString error;
    if (!m_local) {
        m_local = JournalStore::OpenLocal(m_localPath, &error, nullptr, false);
        if (!m_local) {
            emit status(-1, error);
            retryLater();
            return;
        }
        // What this connection writes only says "sent": lost in a power cut, it is sent again,
        // and the server keeps a record or a call once. So its commits need not wait for the
        // disk.
        m_local->setWaitForDisk(false);
    }
    for (;;) {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        const auto ids = m_local->outbox(kBatch);
        const auto calls = ids ? m_local->waitingCalls(kBatch) : std::nullopt;
        if (!ids || !calls) {
            emit status(-1, m_local->lastError());
            m_local.reset();
            retryLater();
            return;
        }
        if (ids->empty() && calls->empty()) {
            m_backoffMs = 0;
            emit status(0, QString());
            return;
        }
        if (!connectRemote(&error)) {
            emit status(m_local->outboxCount(), error);
            retryLater();
            return;
        }
        if (!deliverRecords(*ids) || !deliverCalls(*calls))
            return;
    }
}

bool JournalSender::deliverRecords(const std::vector<QUuid>& ids) {
    for (const QUuid& id : ids) {
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        const auto record = m_local->details(id);
        if (!record) {
            // Deleted locally after it was queued: nothing left to send.
            m_local->dropFromOutbox(id);
            continue;
        }
        if (m_remote->insert(*record) == InsertOutcome::Failed) {
            const QString error =
                QStringLiteral("Сервер журнала не принял запись: ") + m_remote->lastError();
            m_remote.reset(); // a fresh connection next time
            emit status(m_local->outboxCount(), error);
            retryLater();
            return false;
        }
        if (!m_local->dropFromOutbox(id)) {
            // Stored on the server but still queued: sent again later, kept once there.
            emit status(-1, m_local->lastError());
            retryLater();
            return false;
        }
        emit delivered(id);
    }
    return true;
}

bool JournalSender::deliverCalls(const std::vector<ServerCall>& calls) {
    // In order, one at a time: an answer must not overtake the one before it.
    for (const ServerCall& call : calls) {
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        QString reply;
        const CallOutcome outcome = m_remote->makeCall(call, &reply);
        if (outcome == CallOutcome::Lost) {
            m_remote.reset();
            emit status(m_local->outboxCount(),
                        QStringLiteral("Нет связи с сервером журнала: ") + reply);
            retryLater();
            return false;
        }
        // Made twice when this fails: the server's functions take a repeated call as the first.
        if (!m_local->settleCall(call.seq,
                                 outcome == CallOutcome::Answered ? ServerCall::State::Answered
                                                                  : ServerCall::State::Refused,
                                 reply)) {
            emit status(-1, m_local->lastError());
            retryLater();
            return false;
        }
        emit callSettled(call.seq);
    }
    return true;
}

} // namespace examora
