// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"
#include "serversettings.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>
#include <utility>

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
    // A call the window is committing to the outbox at this moment: made at once when nothing
    // older waits, so that it does not wait for the local disk. Its row, once committed, takes
    // this answer instead of being made again; the server takes a call made twice as once, so a
    // row committed before this runs only costs a second call.
    void sendAhead(const QString& function, const QJsonArray& arguments);

  signals:
    void delivered(const QUuid& id);
    // A queued server call has been answered or refused; its outcome is in the local journal.
    void callSettled(qint64 seq);
    // After each pass: records still waiting (-1 unknown) and why, if the pass failed.
    void status(int waiting, const JournalError& error);

  private:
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
    // The last pass left nothing waiting and nothing has failed since: a call made now is in
    // its order.
    bool m_clear = false;
    // Calls made ahead of their row, by function and arguments: what the server said.
    std::map<QString, std::pair<CallOutcome, QString>> m_ahead;
};

} // namespace examora
