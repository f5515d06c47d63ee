// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "classroomserver.h"
#include "serversettings.h"

#include <QObject>
#include <vector>

namespace examora {

class JournalThread;
class RoomListener;

// The live view of one published test's room for the teacher's window. A listener on its own
// thread LISTENs on the server's channel and reads the room again when the server says a run
// of this test changed, so the window hears of every answer without asking.
class RoomWatcher : public QObject {
    Q_OBJECT
  public:
    RoomWatcher(const ServerSettings& server, qint64 testId, QObject* parent = nullptr);
    ~RoomWatcher() override;

  signals:
    void changed(const std::vector<examora::RoomRow>& rows);
    // Empty when connected; otherwise why the room cannot be seen (it retries by itself).
    void status(const QString& error);

  private:
    JournalThread* m_thread = nullptr;
    RoomListener* m_listener = nullptr;
};

} // namespace examora
