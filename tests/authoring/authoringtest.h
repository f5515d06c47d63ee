// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"
#include "testtext.h"

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace examora::test {

// One question of a test file as bytes (Windows-1251), right = 0..3.
struct Question {
    std::string info;
    std::string question;
    std::array<std::string, 4> answers;
    int right = 0;
    bool operator==(const Question&) const = default;
};
void PrintTo(const Question& q, std::ostream* os);

// The bytes a test file of these questions holds, numbered from 1: written out here by hand so
// the dialogs are checked against the format, not against the code that writes it.
std::string TestFileBytes(const std::vector<Question>& questions);
// n questions with distinct texts: "Пояснение k", "Вопрос k", "Ответ k.1" .. "Ответ k.4".
std::vector<Question> NumberedQuestions(int n);

// A folder of its own for each test, removed afterwards.
class TestFolder {
  public:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    std::string nativePath(const QString& name) const;
    void write(const QString& name, const std::string& bytes) const;
    std::string read(const QString& name) const;
    bool exists(const QString& name) const;

  private:
    QTemporaryDir m_dir;
};

// Widgets of a shown dialog, found by id.
void Click(const Dialog& dlg, int id);
void SetText(const Dialog& dlg, int id, const QString& text);
QString Text(const Dialog& dlg, int id);
int Number(const Dialog& dlg, int id);
void CheckRadio(const Dialog& dlg, int firstId, int index);
int CheckedRadio(const Dialog& dlg, int firstId);

} // namespace examora::test
