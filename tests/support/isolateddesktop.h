// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>

namespace examora::test {

// Points the XDG folders into a temporary folder for the life of the object, so that what the
// desktop lookups find is what the test wrote.
class IsolatedDesktop {
  public:
    IsolatedDesktop();
    ~IsolatedDesktop();
    IsolatedDesktop(const IsolatedDesktop&) = delete;
    IsolatedDesktop& operator=(const IsolatedDesktop&) = delete;

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes a file under the folder, making the folders it needs.
    void write(const QString& relative, const QByteArray& content) const;

  private:
    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                            "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};
    void set(const char* var, const char* sub) { qputenv(var, path(sub).toUtf8()); }

    QTemporaryDir m_dir;
    std::map<std::string, QByteArray> m_saved;
    std::map<std::string, bool> m_wasSet;
};

// A desktop entry of an application with this Exec line.
QByteArray DesktopEntryText(const char* exec);

// The user's mimeapps.list naming user.desktop the HTML handler.
inline const QByteArray kUserHtmlDefault = "[Default Applications]\ntext/html=user.desktop;\n";

} // namespace examora::test
