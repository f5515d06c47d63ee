#pragma once

#include "schoolmark.h"
#include "serversettings.h"

namespace examora {

// The program's settings, kept by QSettings in one file in its standard place. No password is
// ever among them.
struct AppSettings {
    bool askPupilName = false;
    bool useServer = false;
    ServerSettings server;
    MarkThresholds marks;

    static AppSettings Load();
    void Save() const;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace examora
