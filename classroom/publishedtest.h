// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace examora {

// One question as the server holds it. The pupil's side receives number, info, question and
// answers; rightButtons and wrongEntry are the key and never leave the server for a pupil.
struct PublishedQuestion {
    int number = 0; // from 1
    QString info;
    QString question;               // as the main window shows it, number included
    std::array<QString, 4> answers; // as shown, without the mark of the right one
    std::vector<int> rightButtons;  // 1..4; none when the file marks none
    QString wrongEntry;             // the wrong-list line with the right answers filled in
};

// What publishing a test file sends: its questions with the key, and who may take it.
struct TestToPublish {
    QString fileName; // the published test's name: the same file again is a new version
    QString title;
    QString audience;     // empty: every pupil; else the name of a class role on the server
    QString sha256;       // of the file's bytes
    QString examSettings; // the exam settings beside the test as written back, if any
    // Off in the exam settings: the server keeps the right answers of the wrong list to itself,
    // so that a first run answered anyhow does not give away the key for the next.
    bool showWrongList = true;
    // From the exam settings: the server judges by it whether a run ended early ran out of time.
    int timeLimitMinutes = 0;
    int attempts = 0; // runs each pupil may take; 0: as many as they like
    std::vector<PublishedQuestion> questions;
};

// More attempts than this is no limit a teacher means.
inline constexpr int kMaxAttempts = 100;

// Reads a test file the way a run walks it, so that the questions, the key and the wrong-list
// entries are exactly what the program shows for a local run. nullopt with a Russian reason.
std::optional<TestToPublish> ReadTestToPublish(const QString& path, QString* error);

// Writes questions without any mark as a test file, for the main window's run of a server
// test: what it reads there can never count as right.
bool WriteUnmarkedTest(const QString& path, const std::vector<PublishedQuestion>& questions,
                       QString* error);

} // namespace examora
