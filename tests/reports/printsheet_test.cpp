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

} // namespace
} // namespace examora
