// SPDX-License-Identifier: GPL-3.0-or-later
#include "roomwatcher.h"

#include "journalthread.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace examora {
namespace {
// Many answers at once come as many notices: one reading for all of them.
constexpr int kGatherMs = 50;
constexpr int kReconnectMs = 1000;
// A quiet connection is asked whether it still stands, so that a lost server is noticed.
constexpr int kAliveMs = 3000;
} // namespace

class RoomListener : public QObject {
    Q_OBJECT
  public:
    RoomListener(const ServerSettings& server, qint64 testId)
        : m_settings(server), m_testId(testId) {}

    void start() {
        m_read = new QTimer(this);
        m_read->setSingleShot(true);
        m_read->setInterval(kGatherMs);
        connect(m_read, &QTimer::timeout, this, &RoomListener::read);
        m_alive = new QTimer(this);
        m_alive->setInterval(kAliveMs);
        connect(m_alive, &QTimer::timeout, this, &RoomListener::checkAlive);
        m_alive->start();
        reconnect();
    }

  signals:
    void changed(const std::vector<examora::RoomRow>& rows);
    void status(const QString& error);

  private:
    void reconnect() {
        QString error;
        m_server = ClassroomServer::Open(m_settings, &error);
        if (!m_server) {
            emit status(error);
            QTimer::singleShot(kReconnectMs, this, &RoomListener::reconnect);
            return;
        }
        QSqlDriver* driver = m_server->store().database().driver();
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
                    if (payload.toString() == QString::number(m_testId) && !m_read->isActive())
                        m_read->start();
                });
        if (!driver->subscribeToNotification(QString::fromLatin1(kRoomChannel))) {
            lost(QStringLiteral("сервер не принял подписку на изменения"));
            return;
        }
        emit status(QString());
        read();
    }
    void read() {
        if (!m_server)
            return;
        const auto rows = m_server->room(m_testId);
        if (!rows) {
            lost(m_server->lastError());
            return;
        }
        emit changed(*rows);
    }
    void checkAlive() {
        if (!m_server)
            return;
        QSqlQuery q(m_server->store().database());
        if (!q.exec(QStringLiteral("SELECT 1")))
            lost(QStringLiteral("связь с сервером потеряна"));
    }
    void lost(const QString& why) {
        m_server.reset();
        emit status(QStringLiteral("Нет связи с сервером: %1. Подключаюсь снова...").arg(why));
        QTimer::singleShot(kReconnectMs, this, &RoomListener::reconnect);
    }

    ServerSettings m_settings;
    qint64 m_testId;
    std::unique_ptr<ClassroomServer> m_server;
    QTimer* m_read = nullptr;
    QTimer* m_alive = nullptr;
};

RoomWatcher::RoomWatcher(const ServerSettings& server, qint64 testId, QObject* parent)
    : QObject(parent) {
    qRegisterMetaType<std::vector<RoomRow>>();
    m_thread = new JournalThread(QStringLiteral("room watcher"));
    m_listener = new RoomListener(server, testId);
    m_listener->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    connect(m_listener, &RoomListener::changed, this, &RoomWatcher::changed);
    connect(m_listener, &RoomListener::status, this, &RoomWatcher::status);
    connect(m_thread, &QThread::started, m_listener, &RoomListener::start);
    m_thread->start();
}

RoomWatcher::~RoomWatcher() {
    disconnect(m_listener, nullptr, this, nullptr);
    // Never waited for: the listener may be connecting to a server that does not answer.
    m_thread->retire();
}

} // namespace examora

#include "roomwatcher.moc"
