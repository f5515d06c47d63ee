// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalsender.h"

#include <QJsonDocument>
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

namespace {
QString aheadKey(const QString& function, const QJsonArray& arguments) {
    return function + QLatin1Char('/') +
           QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}
} // namespace

void JournalSender::retryLater() {
    m_clear = false;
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

bool JournalSender::connectRemote(JournalError* error) {
    if (!m_remote)
        m_remote = JournalStore::OpenServer(m_server, error);
    return m_remote != nullptr;
}

void JournalSender::deliver() {
    if (interrupted())
        return;
    if (m_retry)
        m_retry->stop(); // this pass is the retry
    JournalError error;
    if (!m_local) {
        // The window's journal upgrades an older file, and asks for a pass once it is done.
        m_local = JournalStore::OpenLocal(m_localPath, &error, nullptr, kWorkerBusyMs,
                                          LocalSchema::AsFound);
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
        if (interrupted())
            return;
        const auto ids = m_local->outbox(kBatch);
        const auto calls = ids ? m_local->waitingCalls(kBatch) : std::nullopt;
        if (!ids || !calls) {
            emit status(-1, m_local->lastFailure());
            m_local.reset();
            retryLater();
            return;
        }
        if (ids->empty() && calls->empty()) {
            m_failures = 0;
            m_clear = true;
            // Whatever is left was made ahead of a row that was then made as usual.
            m_ahead.clear();
            emit status(0, JournalError());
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

void JournalSender::sendAhead(const QString& function, const QJsonArray& arguments) {
    // A connection is made by the passes; one lost here leaves the call to them.
    if (interrupted() || !m_clear || !m_remote)
        return;
    ServerCall call;
    call.function = function;
    call.arguments = arguments;
    QString reply;
    const CallOutcome outcome = m_remote->makeCall(call, &reply);
    if (outcome == CallOutcome::Lost) {
        m_remote.reset();
        m_clear = false;
        return;
    }
    m_ahead[aheadKey(function, arguments)] = {outcome, reply};
}

bool JournalSender::deliverRecords(const std::vector<QUuid>& ids) {
    for (const QUuid& id : ids) {
        if (interrupted())
            return false;
        const auto record = m_local->details(id);
        if (!record) {
            // Deleted locally after it was queued: nothing left to send.
            m_local->dropFromOutbox(id);
            continue;
        }
        if (m_remote->insert(*record) == InsertOutcome::Failed) {
            const JournalError error = m_remote->lastFailure();
            m_remote.reset(); // a fresh connection next time
            emit status(m_local->outboxCount(), error);
            retryLater();
            return false;
        }
        // Only failures in a row make the pause longer.
        m_failures = 0;
        if (!m_local->dropFromOutbox(id)) {
            // Stored on the server but still queued: sent again later, kept once there.
            emit status(-1, m_local->lastFailure());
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
        if (interrupted())
            return false;
        QString reply;
        CallOutcome outcome;
        if (const auto ahead = m_ahead.find(aheadKey(call.function, call.arguments));
            ahead != m_ahead.end()) {
            std::tie(outcome, reply) = ahead->second;
            m_ahead.erase(ahead);
        } else {
            outcome = m_remote->makeCall(call, &reply);
        }
        if (outcome == CallOutcome::Lost) {
            m_remote.reset();
            emit status(m_local->outboxCount(),
                        {QStringLiteral("Нет связи с сервером журнала: ответы сохранены на этом "
                                        "компьютере и будут отправлены позже."),
                         reply});
            retryLater();
            return false;
        }
        m_failures = 0;
        // Made twice when this fails: the server's functions take a repeated call as the first.
        if (!m_local->settleCall(call.seq,
                                 outcome == CallOutcome::Answered ? ServerCall::State::Answered
                                                                  : ServerCall::State::Refused,
                                 reply)) {
            emit status(-1, m_local->lastFailure());
            retryLater();
            return false;
        }
        emit callSettled(call.seq);
    }
    return true;
}

} // namespace examora
