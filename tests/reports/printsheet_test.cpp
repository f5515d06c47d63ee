// SPDX-License-Identifier: GPL-3.0-or-later
// The printed sheets as PDF, read back with poppler's pdftotext and rendered with pdftoppm.
#include "dialogunits.h"
#include "printsheets.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace examora {
namespace {

// Runs a poppler tool; its standard output, or nothing when it failed.
std::optional<QByteArray> poppler(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

JournalRecord pupilRun() {
    JournalRecord r;
    r.pupilName = QStringLiteral("Петрова <Аня> & Ко");
    r.testFileName = QStringLiteral("история.exm");
    r.computer = QStringLiteral("класс-3");
    r.finishedUtc = QDateTime(QDate(2026, 12, 21), QTime(7, 5), Qt::UTC);
    r.finishedOffset = 3 * 3600;
    r.questionCount = 10;
    r.correctCount = 7;
    r.mark = 14;
    r.wrongList = QStringLiteral("2. Год Куликовской битвы? (1) 1380\r\n"
                                 "5. Кто написал «Войну и мир»? (2) ТОЛСТОЙ\r\n"
                                 "9. Столица Древней Руси? (3) КИЕВ\r\n");
    return r;
}

TEST(PrintSheets, APupilsSheetAsPdfHoldsItsFiguresAndWrongAnswers) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("лист.pdf"));
    const QByteArray bytes = SheetPdf(PupilSheetHtml(pupilRun(), MarkThresholds{}),
                                      DialogFont("MS Sans Serif", 10), QStringLiteral("Лист"));
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto text =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text) << "pdftotext could not read the sheet";
    const QString page = QString::fromUtf8(*text);
    for (const char* expected :
         {"Результат теста", "Петрова <Аня> & Ко", "история.exm", "21.12.2026 10:05", "7 из 10",
          "14 из 20", "Оценка", "Год Куликовской битвы? (1) 1380",
          "Кто написал «Войну и мир»? (2) ТОЛСТОЙ"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << page.toStdString();

    // The page as a picture, for a look by eye, and a check that it is not blank.
    const QString png = dir.filePath(QStringLiteral("лист"));
    ASSERT_TRUE(poppler(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                         QStringLiteral("-singlefile"), pdf, png}));
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 500) << "the rendered page is blank";
    if (const QByteArray keep = qgetenv("EXAMORA_KEEP_SHEETS"); !keep.isEmpty())
        QFile::copy(png + QStringLiteral(".png"), QString::fromLocal8Bit(keep) + "/pupil.png");
}

TEST(PrintSheets, TheClassSummaryListsMarksAndPupils) {
    const JournalRecord a = pupilRun();
    JournalRecord b = pupilRun();
    b.pupilName = QStringLiteral("Сидоров Петя");
    b.correctCount = 9;
    b.mark = 18;
    const ClassSummary s = Summarise({&a, &b}, MarkThresholds{});
    const QString html =
        ClassSummaryHtml(s, MarkThresholds{}, QStringLiteral("Тест: история.exm; все даты"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("сводка.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SheetPdf(html, DialogFont("MS Sans Serif", 10), QStringLiteral("Сводка")));
    }
    const auto text = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    const QString page = QString::fromUtf8(*text);
    for (const char* expected :
         {"Сводка результатов", "Тест: история.exm; все даты", "Средний балл: 16,0 из 20",
          "Средняя оценка: 4,50", "Петрова <Аня> & Ко", "Сидоров Петя", "18 из 20, оценка 5"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << page.toStdString();
    if (const QByteArray keep = qgetenv("EXAMORA_KEEP_SHEETS"); !keep.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-singlefile"), pdf,
                           QString::fromLocal8Bit(keep) + QStringLiteral("/summary")});
}

TEST(PrintSheets, TheItemAnalysisFlagsAQuestionAndMarksItsKey) {
    TestVersion version;
    version.fileName = QStringLiteral("история.exm");
    version.sha256 = QString(64, QLatin1Char('c'));
    version.firstUtc = version.lastUtc = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    version.records = 12;
    ItemAnalysis a;
    a.takers = 12;
    a.groupSize = 3;
    for (int q = 1; q <= 2; ++q) {
        ItemRow& r = a.rows.emplace_back();
        r.question.number = q;
        r.question.text = q == 1 ? QStringLiteral("Год Куликовской битвы?")
                                 : QStringLiteral("Кто написал «Войну и мир»?");
        r.question.known = true;
        r.question.right[q == 1 ? 3 : 1] = true;
        r.answered = 12;
        r.rightCount = q == 1 ? 2 : 9;
        r.facility = r.rightCount / 12.0;
        r.discrimination = q == 1 ? -2.0 / 3 : 2.0 / 3;
        r.chosen = q == 1 ? std::array<int, 4>{8, 1, 1, 2} : std::array<int, 4>{1, 9, 1, 1};
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("анализ.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SheetPdf(ItemAnalysisHtml(version, a, QStringLiteral("Отбор: все тесты")),
                         DialogFont("MS Sans Serif", 10), QStringLiteral("Анализ")));
    }
    const auto text = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    // Cells wrap their words over lines; compared with the line breaks made spaces.
    const QString page = QString::fromUtf8(*text).simplified();
    for (const char* expected :
         {"Анализ вопросов", "история.exm, 01.12.2026, записей: 12", "Год Куликовской битвы?",
          "-0,67", "Проверьте", "Кто написал «Войну и мир»?", "0,67"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << page.toStdString();
    if (const QByteArray keep = qgetenv("EXAMORA_KEEP_SHEETS"); !keep.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-singlefile"), pdf,
                           QString::fromLocal8Bit(keep) + QStringLiteral("/analysis")});
}

} // namespace
} // namespace examora
