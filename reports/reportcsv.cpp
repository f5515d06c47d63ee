// SPDX-License-Identifier: GPL-3.0-or-later
#include "reportcsv.h"

#include "csvtext.h"

namespace examora {
namespace {

QString rightButtons(const ItemQuestion& q) {
    QStringList buttons;
    for (std::size_t b = 0; b < q.right.size(); ++b)
        if (q.right[b])
            buttons << QString::number(b + 1);
    return buttons.join(QLatin1Char(' '));
}

} // namespace

QByteArray JournalCsv(const std::vector<const JournalRecord*>& records,
                      const MarkThresholds& thresholds) {
    std::vector<CsvRow> rows;
    rows.reserve(records.size() + 1);
    rows.push_back({QStringLiteral("Дата"), QStringLiteral("Ученик"), QStringLiteral("Логин"),
                    QStringLiteral("Компьютер"), QStringLiteral("Тест"),
                    QStringLiteral("Правильных"), QStringLiteral("Вопросов"),
                    QStringLiteral("Балл"), QStringLiteral("Из"), QStringLiteral("Оценка")});
    for (const JournalRecord* r : records)
        rows.push_back({PupilLocalTime(*r), r->pupilName, r->login, r->computer, r->testFileName,
                        CsvCell::Number(r->correctCount), CsvCell::Number(r->questionCount),
                        CsvCell::Number(r->mark), CsvCell::Number(r->maxMark),
                        CsvCell::Number(SchoolMarkOf(*r, thresholds))});
    return CsvDocument(rows);
}

QByteArray ItemAnalysisCsv(const TestVersion& version, const ItemAnalysis& analysis) {
    std::vector<CsvRow> rows;
    rows.push_back({QStringLiteral("Тест"), version.fileName});
    rows.push_back({QStringLiteral("SHA-256"), version.sha256});
    rows.push_back({QStringLiteral("Записей"), CsvCell::Number(analysis.takers)});
    rows.push_back(
        {QStringLiteral("Вопрос"), QStringLiteral("Текст"), QStringLiteral("Верный ответ"),
         QStringLiteral("Ответили"), QStringLiteral("Верно"), QStringLiteral("Решаемость, %"),
         QStringLiteral("Различение"), QStringLiteral("Кнопка 1"), QStringLiteral("Кнопка 2"),
         QStringLiteral("Кнопка 3"), QStringLiteral("Кнопка 4"), QStringLiteral("Замечание")});
    for (const ItemRow& row : analysis.rows) {
        CsvRow cells{CsvCell::Number(row.question.number),
                     row.question.text,
                     rightButtons(row.question),
                     CsvCell::Number(row.answered),
                     CsvCell::Number(row.rightCount),
                     CsvCell::Number(qRound(row.facility * 100)),
                     row.discrimination ? CsvCell::Number(*row.discrimination, 2)
                                        : CsvCell(QString())};
        for (int c : row.chosen)
            cells.push_back(CsvCell::Number(c));
        cells.push_back(ItemFlagText(row));
        rows.push_back(std::move(cells));
    }
    return CsvDocument(rows);
}

QByteArray SummaryCsv(const ClassSummary& s, const MarkThresholds& thresholds) {
    std::vector<CsvRow> rows;
    rows.push_back({QStringLiteral("Записей"), CsvCell::Number(s.records)});
    rows.push_back({QStringLiteral("Средний балл (из 20)"), CsvCell::Number(s.averageMark, 1)});
    rows.push_back({QStringLiteral("Средняя оценка"), CsvCell::Number(s.averageSchoolMark, 2)});
    for (int mark = 5; mark >= 2; --mark)
        rows.push_back({QStringLiteral("Оценок «%1»").arg(mark),
                        CsvCell::Number(s.schoolMarks[static_cast<std::size_t>(mark - 2)])});
    rows.push_back({QStringLiteral("Ученик"), QStringLiteral("Записей"),
                    QStringLiteral("Лучший балл"), QStringLiteral("Лучшая оценка"),
                    QStringLiteral("Дата лучшего"), QStringLiteral("Последний балл"),
                    QStringLiteral("Последняя оценка"), QStringLiteral("Дата последнего")});
    for (const PupilSummary& p : s.pupils)
        rows.push_back({p.pupil, CsvCell::Number(p.records), CsvCell::Number(p.best->mark),
                        CsvCell::Number(SchoolMarkOf(*p.best, thresholds)), PupilLocalTime(*p.best),
                        CsvCell::Number(p.last->mark),
                        CsvCell::Number(SchoolMarkOf(*p.last, thresholds)),
                        PupilLocalTime(*p.last)});
    return CsvDocument(rows);
}

} // namespace examora
