// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schoolmark.h"
#include "serversettings.h"

#include <QStringList>

namespace examora {

// The program's settings, kept by QSettings in one file in its standard place. A computer
// room's administrator may put any of them into the system-wide file (/etc/xdg/Examora/
// Examora.ini on Linux): what stands there wins over the user's file and cannot be changed in
// the settings window. No password is ever among them, only the teacher's password's hash.
struct AppSettings {
    bool askPupilName = false;
    bool useServer = false;
    ServerSettings server;
    MarkThresholds marks;
    // Every test is given as an exam, with its own exam settings or ExamSettings::ForAnyTest().
    bool examMode = false;
    // Empty: no teacher's password. Else what HashTeacherPassword made.
    QString teacherPasswordHash;
    // The keys the system-wide file sets ("Run/AskPupilName", "Exam/Always", "Teacher/
    // PasswordHash", "Journal/...", "Marks/..."), which the window shows as set by the
    // administrator.
    QStringList lockedKeys;

    // Each value is checked as it is read: one out of its range is not used (the default is)
    // and is named in problems, for the user.
    static AppSettings Load(QStringList* problems = nullptr);
    void Save() const;
    bool IsLocked(const QString& key) const { return lockedKeys.contains(key); }
    // True when any of the journal's keys is locked.
    bool JournalLocked() const;
    // True when any of the thresholds is locked: they are one setting.
    bool MarksLocked() const;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace examora
