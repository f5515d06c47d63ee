// SPDX-License-Identifier: GPL-3.0-or-later
#include "guiwatchdog.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace examora::test {

GuiWatchdog::GuiWatchdog() {
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    resume();
}

void GuiWatchdog::tick() {
    m_longest = std::max(m_longest, m_since.restart());
}

void GuiWatchdog::pause() {
    tick();
    m_timer.stop();
}

void GuiWatchdog::resume() {
    m_since.start();
    m_timer.start();
}

QString MemoryFolderTemplate() {
    const QString name = QStringLiteral("/examora-XXXXXX");
#ifdef _WIN32
    // Under Wine the host's folders are on drive Z:, its memory file system with them.
    const QString memory = QStringLiteral("Z:/dev/shm");
#else
    const QString memory = QStringLiteral("/dev/shm");
#endif
    const QFileInfo info(memory);
    constexpr qint64 kRoom = qint64{256} << 20;
    if (info.isDir() && info.isWritable() && QStorageInfo(memory).bytesAvailable() >= kRoom)
        return memory + name;
    return QDir::tempPath() + name;
}

} // namespace examora::test
