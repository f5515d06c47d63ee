// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serversettings.h"

#include <QObject>
#include <functional>

namespace examora {

class ClassroomServer;

// What a job hands back: run on the window's thread once the job is done.
using ServerReply = std::function<void()>;
// Runs on a worker thread with a connection of its own; server is nullptr when it could not
// be opened, and error says why.
using ServerJob = std::function<ServerReply(ClassroomServer* server, const QString& error)>;

// The windows never wait for the server: the job runs on a thread of its own, and its reply
// runs on context's thread afterwards, unless context is gone by then.
void RunServerTask(QObject* context, const ServerSettings& server, ServerJob job);

} // namespace examora
