// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"
#include "serversettings.h"

#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QTimer;

namespace examora {

// Hands the local outbox to the server. Lives on a journal thread with connections of its own,
// so a server that is slow or away never holds up the window; it is deleted on that thread. A
// record leaves the outbox only after the server has committed it; sending it again is harmless
// (the id is the key).
class JournalSender : public QObject {
    Q_OBJECT
  public:
    JournalSender(const QString& localPath, const ServerSettings& server);
    ~JournalSender() override;

    // The next pause after this many failures in a row: short at first, so a server back after
    // a short outage gets the outbox within seconds, and never long.
    static int RetryDelayMs(int failuresInARow);

  public slots:
    // One pass over the outbox; on failure it tries again later by itself.
    void deliver();
    // Connects now and prepares these calls (function, number of arguments), so that the
    // first of them waits for neither; a failure is left to the passes.
    void prepareCalls(const std::vector<std::pair<QString, int>>& calls);

  public:
    // From the window's thread, while it commits this call to the outbox: the call is made at
    // once on this thread when nothing older waits, so that it does not wait for the local
    // disk, and its row, once committed, takes this answer instead of being made again. The
    // number returned goes to landed() when the commit is over.
    quint64 sendAhead(const QString& function, const QJsonArray& arguments);
    // From the window's thread: the commit of that call is over; inOutbox false when its row
    // was not written (the answer made ahead is then forgotten).
    void landed(quint64 hand, bool inOutbox);

  signals:
    void delivered(const QUuid& id);
    // A queued server call has been answered or refused; its outcome is in the local journal.
    void callSettled(qint64 seq);
    // After each pass: records still waiting (-1 unknown) and why, if the pass failed.
    void status(int waiting, const JournalError& error);

  private:
    // Makes the calls handed over since the last time, in their order.
    void makeHandedCalls();
    void retryLater();
    bool interrupted() const;
    bool connectRemote(JournalError* error);
    // false: stop this pass (status sent, retry planned).
    bool deliverRecords(const std::vector<QUuid>& ids);
    bool deliverCalls(const std::vector<ServerCall>& calls);

    QString m_localPath;
    ServerSettings m_server;
    std::unique_ptr<JournalStore> m_local;
    std::unique_ptr<JournalStore> m_remote;
    QTimer* m_retry = nullptr;
    int m_failures = 0; // passes failed in a row
    // Every call in the outbox or handed over has been made: one made now is in its order.
    bool m_clear = false;
    struct Ahead {
        quint64 hand;
        CallOutcome outcome;
        QString reply;
    };
    // Calls made ahead of their row, by function and arguments (the same call twice in the
    // order handed): what the server said.
    std::multimap<QString, Ahead> m_ahead;
    // The last call handed over that could not be made ahead: its row must be made by a pass
    // before any call is made ahead again.
    quint64 m_lastSkipped = 0;

    struct Handed {
        quint64 hand;
        QString function;
        QJsonArray arguments;
    };
    // Shared with the window's thread.
    QMutex m_handMutex;
    std::deque<Handed> m_handed;
    std::vector<quint64> m_notInOutbox;
    quint64 m_lastHand = 0;
    quint64 m_lastLanded = 0;
};

} // namespace examora
