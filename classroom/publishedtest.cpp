// SPDX-License-Identifier: GPL-3.0-or-later
#include "publishedtest.h"

#include "cp1251.h"
#include "examcheck.h"
#include "examsettings.h"
#include "fileerror.h"
#include "testfile.h"
#include "testrun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace examora {
namespace {

// The core's table both ways, 0x98 included, so that the server's texts are the file's.
QString fromCp1251(const std::string& bytes) {
    return QString::fromStdU16String(Cp1251ToUtf16(bytes));
}

std::string toCp1251(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        if (const auto byte = Utf16ToCp1251(c.unicode()))
            out.push_back(static_cast<char>(*byte));
    return out;
}

std::string withoutMark(std::string line) {
    std::erase(line, CorrectMark);
    return line;
}

std::string nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString readFailure(const QString& path, const FileError& error) {
    return QStringLiteral("Не удалось прочитать файл «%1»: %2")
        .arg(path, QString::fromStdString(FileErrorReason(error)));
}

} // namespace

std::optional<TestToPublish> ReadTestToPublish(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("«%1» является папкой, а не файлом теста.").arg(path);
        return std::nullopt;
    }
    TestToPublish test;
    test.fileName = info.fileName();
    test.title = info.completeBaseName();
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Не удалось открыть файл «%1».").arg(path);
            return std::nullopt;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        test.sha256 = QString::fromLatin1(hash.result().toHex());
    }
    // The exam settings are read as a local run reads them and travel in their written form; a
    // file a run would refuse is not published.
    ExamSettingsRead exam;
    const QString examPath =
        path + QString::fromLatin1(kExamSettingsSuffix.data(),
                                   static_cast<qsizetype>(kExamSettingsSuffix.size()));
    if (auto failure = ReadExamSettingsFile(nativePath(path), exam)) {
        *error = QStringLiteral("Не удалось прочитать настройки экзамена «%1»: %2")
                     .arg(examPath, QString::fromStdString(FileErrorReason(*failure)));
        return std::nullopt;
    }
    if (exam.fault) {
        QString where = examPath;
        if (exam.fault->line > 0)
            where += QStringLiteral(", строка %1").arg(exam.fault->line);
        *error =
            QStringLiteral("Настройки экзамена не читаются (%1): %2. Тест не опубликован.")
                .arg(where, QString::fromStdString(formats::ExamSettingsFaultText(*exam.fault)));
        return std::nullopt;
    }
    if (exam.found) {
        test.examSettings = QString::fromStdString(FormatExamSettings(exam.settings));
        test.showWrongList = exam.settings.showWrongList;
        test.timeLimitMinutes = exam.settings.timeLimitMinutes;
    }

    TestRun run;
    if (auto failure = run.OpenTest(nativePath(path), toCp1251(test.fileName))) {
        *error = readFailure(path, *failure);
        return std::nullopt;
    }
    for (int number = 1; number <= run.questionCount; ++number) {
        PublishedQuestion q;
        q.number = number;
        q.info = fromCp1251(run.infoText);
        q.question = fromCp1251(run.questionText);
        int wrongChoice = -1;
        for (int i = 0; i < 4; ++i) {
            const std::string& line = run.answerLines[static_cast<std::size_t>(i)];
            q.answers[static_cast<std::size_t>(i)] = fromCp1251(withoutMark(line));
            if (line.find(CorrectMark) != std::string::npos)
                q.rightButtons.push_back(i + 1);
            else if (wrongChoice < 0)
                wrongChoice = i;
        }
        // A wrong answer given here makes the run fill in the entry exactly as a pupil's would.
        const std::size_t wrongBefore = run.wrongAnswers.size();
        FileError failure;
        if (run.RecordAnswer(wrongChoice < 0 ? 0 : wrongChoice, run.questionText, &failure) !=
            AnswerOutcome::Accepted) {
            *error = readFailure(path, failure);
            return std::nullopt;
        }
        if (run.wrongAnswers.size() > wrongBefore)
            q.wrongEntry = fromCp1251(run.wrongAnswers.back());
        test.questions.push_back(std::move(q));
    }
    if (test.questions.empty()) {
        *error = QStringLiteral("В файле «%1» нет ни одного вопроса.").arg(path);
        return std::nullopt;
    }
    return test;
}

bool WriteUnmarkedTest(const QString& path, const std::vector<PublishedQuestion>& questions,
                       QString* error) {
    std::string text;
    // A server's text must not end the test early or mark an answer here.
    auto append = [&text](const QString& line, bool isAnswer) {
        std::string bytes = toCp1251(line);
        std::erase_if(bytes, [isAnswer](char c) {
            return FindUnsafeTestChar(std::string_view(&c, 1), isAnswer).has_value();
        });
        text.append(bytes).append("\n");
    };
    for (const PublishedQuestion& q : questions) {
        append(q.info, false);
        append(q.question, false);
        for (const QString& answer : q.answers)
            append(answer, true);
    }
    if (auto failure = WriteTestFile(nativePath(path), text)) {
        *error = QStringLiteral("Не удалось записать вопросы теста во временный файл «%1»: %2")
                     .arg(path, QString::fromStdString(FileErrorReason(*failure)));
        return false;
    }
    return true;
}

} // namespace examora
