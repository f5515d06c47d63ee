// SPDX-License-Identifier: GPL-3.0-or-later
#include "isolateddesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace examora::test {

IsolatedDesktop::IsolatedDesktop() {
    for (const char* var : kVars) {
        m_saved[var] = qgetenv(var);
        m_wasSet[var] = qEnvironmentVariableIsSet(var);
    }
    set("XDG_CONFIG_HOME", "config");
    set("XDG_CONFIG_DIRS", "etc");
    set("XDG_DATA_HOME", "data");
    set("XDG_DATA_DIRS", "share");
    qunsetenv("XDG_CURRENT_DESKTOP");
}

IsolatedDesktop::~IsolatedDesktop() {
    for (const char* var : kVars) {
        if (m_wasSet[var])
            qputenv(var, m_saved[var]);
        else
            qunsetenv(var);
    }
}

void IsolatedDesktop::write(const QString& relative, const QByteArray& content) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray DesktopEntryText(const char* exec) {
    return QByteArray("[Desktop Entry]\nType=Application\nName=Web\nExec=") + exec + "\n";
}

} // namespace examora::test
