#pragma once

#include "schoolmark.h"
#include "serversettings.h"

#include <QStringList>

namespace examora {

// The program's settings, kept by QSettings in one file in its standard place. No password is
// ever among them.
struct AppSettings {
    bool askPupilName = false;
    bool useServer = false;
    ServerSettings server;
    MarkThresholds marks;

    // Each value is checked as it is read: one out of its range is not used (the default is)
    // and is named in problems, for the user.
    static AppSettings Load(QStringList* problems = nullptr);
    void Save() const;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace examora
