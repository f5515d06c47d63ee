#include "publishedtest.h"

#include "cp1251.h"
#include "fileerror.h"
#include "testfile.h"
#include "testrun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace examora {
namespace {

// Far above the few lines exam settings take: a larger file is not one.
constexpr qint64 kMaxExamSettingsBytes = qint64{64} * 1024;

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

bool ShowsWrongList(const QString& examSettings) {
    for (const QString& line : examSettings.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("ShowWrongList"))
            return line.mid(equals + 1).trimmed() != QLatin1String("0");
    }
    return true;
}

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
    // The exam settings travel as their file's text; reading them is the exam rules' business.
    QFile exam(path + QStringLiteral(".exam"));
    if (exam.exists()) {
        if (!exam.open(QIODevice::ReadOnly) || exam.size() > kMaxExamSettingsBytes) {
            *error = QStringLiteral("Не удалось прочитать настройки экзамена «%1».")
                         .arg(exam.fileName());
            return std::nullopt;
        }
        test.examSettings = QString::fromUtf8(exam.readAll());
        test.showWrongList = ShowsWrongList(test.examSettings);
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
