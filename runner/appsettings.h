#pragma once

#include "serversettings.h"

namespace examora {

// The program's settings, kept by QSettings in one file in its standard place. No password is
// ever among them.
struct AppSettings {
    bool askPupilName = false;
    // Every test is given as an exam, with its own exam settings or ExamSettings::ForAnyTest().
    bool examMode = false;
    bool useServer = false;
    ServerSettings server;

    static AppSettings Load();
    void Save() const;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace examora
