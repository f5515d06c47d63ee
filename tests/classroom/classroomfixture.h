// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "classroomserver.h"
#include "pgserver.h"
#include "sampledata.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace examora::test {

// A path as the core's file calls take it: UTF-8 on Windows, the file system's bytes elsewhere.
std::string CorePath(const QString& path);

// What one statement run as some login gave: refused or not, the server's words, the rows.
struct Answer {
    bool ok = false;
    QString error;
    QString sqlState;
    std::vector<std::vector<QVariant>> rows;
    QString text() const; // every value of every row, for looking for leaked key text
};

// A database made by the shipped script, a test file with a known key published in it, two
// pupils' logins and a teacher's, passwords only in the test's own password file.
struct ClassroomTest : ::testing::Test {
    PgServer& server = PgServer::Shared();
    QTemporaryDir dir;
    QString database;
    QString pupil, otherPupil, teacher;
    QString testPath;
    qint64 testId = 0;

    void SetUp() override;

    // Writes the sample test: plain, gap, two right answers, none marked, and so on.
    QString writeSampleTest(const QString& name);
    ServerSettings settings(const QString& user) const { return server.settings(database, user); }
    std::unique_ptr<ClassroomServer> open(const QString& user);
    // Runs sql with the values bound, as user, on a connection of its own, after the setup
    // statements on the same connection.
    Answer as(const QString& user, const QString& sql, const QVariantList& values = {},
              const QStringList& setup = {});
    int count(const QString& sql);
};

} // namespace examora::test
