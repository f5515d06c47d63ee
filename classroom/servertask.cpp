// SPDX-License-Identifier: GPL-3.0-or-later
#include "servertask.h"

#include "classroomserver.h"
#include "journalthread.h"

#include <QCoreApplication>
#include <QPointer>

namespace examora {

void RunServerTask(QObject* context, const ServerSettings& server, ServerJob job) {
    QPointer<QObject> guard(context);
    // A journal thread, so that the program's end waits for it as for the journal's own; not a
    // retired one, which would be asked to stop before it has connected.
    auto* thread =
        new JournalThread(QStringLiteral("classroom task"), [guard, server, job = std::move(job)] {
            QString error;
            ServerReply reply;
            {
                auto connection = ClassroomServer::Open(server, &error);
                reply = job(connection.get(), error);
            }
            // Posted to the application, which outlives every window; the guard is read there.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, reply = std::move(reply)] {
                    if (guard && reply)
                        reply();
                },
                Qt::QueuedConnection);
        });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace examora
