// SPDX-License-Identifier: GPL-3.0-or-later
#include "servertask.h"

#include "classroomserver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace examora {

void RunServerTask(QObject* context, const ServerSettings& server, ServerJob job) {
    QPointer<QObject> guard(context);
    QThread* thread = QThread::create([guard, server, job = std::move(job)] {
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
    thread->setObjectName(QStringLiteral("classroom task"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace examora
