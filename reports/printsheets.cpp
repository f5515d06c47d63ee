// SPDX-License-Identifier: GPL-3.0-or-later
#include "printsheets.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace examora {
namespace {

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

QString decimal(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

const char kStyle[] = "<style>h1 { font-size: 150%; } h2 { font-size: 120%; }"
                      "table { border-collapse: collapse; } td, th { padding: 2px 6px; }"
                      "th { text-align: left; background: #e8e8e8; }"
                      "</style>";

QString row(const QStringList& cells, const char* tag = "td") {
    QString html = QStringLiteral("<tr>");
    for (const QString& c : cells)
        html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c);
    return html + QStringLiteral("</tr>");
}

} // namespace

QString PupilSheetHtml(const JournalRecord& r, const MarkThresholds& thresholds) {
    QString html = QLatin1String(kStyle);
    html += QStringLiteral("<h1>Результат теста</h1><table border=\"1\">");
    html += row({QStringLiteral("Ученик"), esc(PupilOf(r))});
    html += row({QStringLiteral("Тест"), esc(r.testFileName)});
    html += row({QStringLiteral("Дата"), esc(PupilLocalTime(r))});
    html += row({QStringLiteral("Компьютер"), esc(r.computer)});
    html += row({QStringLiteral("Правильных ответов"),
                 QStringLiteral("%1 из %2").arg(r.correctCount).arg(r.questionCount)});
    html += row({QStringLiteral("Балл"), QStringLiteral("%1 из %2").arg(r.mark).arg(r.maxMark)});
    html += row(
        {QStringLiteral("Оценка"), QStringLiteral("<b>%1</b>").arg(SchoolMarkOf(r, thresholds))});
    html += QStringLiteral("</table>");
    QStringList wrong = r.wrongList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (wrong.isEmpty()) {
        html += QStringLiteral("<h2>Неверных ответов нет</h2>");
    } else {
        html += QStringLiteral("<h2>Неверные ответы (в скобках — верный ответ)</h2><ul>");
        for (const QString& line : wrong)
            html += QStringLiteral("<li>%1</li>").arg(esc(line));
        html += QStringLiteral("</ul>");
    }
    return html;
}

QString ClassSummaryHtml(const ClassSummary& s, const MarkThresholds& thresholds,
                         const QString& selection) {
    QString html = QLatin1String(kStyle);
    html += QStringLiteral("<h1>Сводка результатов</h1><p>%1</p>").arg(esc(selection));
    html += QStringLiteral("<p>Записей: %1, учеников: %2. Средний балл: %3 из 20. Средняя "
                           "оценка: %4. Верных ответов в среднем: %5 %.</p>")
                .arg(s.records)
                .arg(s.pupils.size())
                .arg(decimal(s.averageMark, 1), decimal(s.averageSchoolMark, 2))
                .arg(qRound(s.averageShare * 100));
    html += QStringLiteral("<table border=\"1\">");
    html +=
        row({QStringLiteral("Оценка"), QStringLiteral("Записей"), QStringLiteral("Границы")}, "th");
    const QString bounds[] = {QStringLiteral("меньше %1 %").arg(thresholds.forThree),
                              QStringLiteral("от %1 %").arg(thresholds.forThree),
                              QStringLiteral("от %1 %").arg(thresholds.forFour),
                              QStringLiteral("от %1 %").arg(thresholds.forFive)};
    for (int mark = 5; mark >= 2; --mark)
        html += row({QStringLiteral("«%1»").arg(mark),
                     QString::number(s.schoolMarks[static_cast<std::size_t>(mark - 2)]),
                     bounds[mark - 2]});
    html += QStringLiteral("</table><h2>Ученики</h2><table border=\"1\" width=\"100%\">");
    html += row({QStringLiteral("Ученик"), QStringLiteral("Записей"),
                 QStringLiteral("Лучший результат"), QStringLiteral("Последний результат")},
                "th");
    auto result = [&thresholds](const JournalRecord& r) {
        return QStringLiteral("%1 из %2, оценка %3 (%4)")
            .arg(r.mark)
            .arg(r.maxMark)
            .arg(SchoolMarkOf(r, thresholds))
            .arg(esc(PupilLocalTime(r)));
    };
    for (const PupilSummary& p : s.pupils)
        html += row({esc(p.pupil), QString::number(p.records), result(*p.best), result(*p.last)});
    html += QStringLiteral("</table>");
    return html;
}

QString ItemAnalysisHtml(const TestVersion& version, const ItemAnalysis& a,
                         const QString& selection) {
    QString html = QLatin1String(kStyle);
    html += QStringLiteral("<h1>Анализ вопросов</h1><p>%1<br>%2<br>Записей: %3. Верно — доля "
                           "ответивших верно; различение — доля верных у лучших %4 % минус у "
                           "худших %4 % (по %5 чел.); выбрали — сколько раз нажата кнопка "
                           "1 / 2 / 3 / 4, верная — жирным.</p>")
                // One pass: a "%3" in a file name or a pupil's name stays as it is.
                .arg(esc(version.label()), esc(selection), QString::number(a.takers),
                     QString::number(kGroupPercent), QString::number(a.groupSize));
    // A paragraph a question: a table would squeeze the texts between the figures.
    for (const ItemRow& r : a.rows) {
        QStringList keys, chosen;
        for (std::size_t b = 0; b < r.chosen.size(); ++b) {
            if (r.question.right[b])
                keys << QString::number(b + 1);
            // The right button's count in bold: a 0 there is nobody right.
            chosen << (r.question.right[b] ? QStringLiteral("<b>%1</b>").arg(r.chosen[b])
                                           : QString::number(r.chosen[b]));
        }
        html +=
            QStringLiteral("<p><b>%1. %2</b><br>Ключ: %3. Ответили: %4, верно: %5, "
                           "различение: %6. Выбрали: %7.")
                .arg(QString::number(r.question.number),
                     r.question.known ? esc(r.question.text) : QStringLiteral("(текст неизвестен)"),
                     keys.isEmpty() ? QStringLiteral("—") : keys.join(QStringLiteral(", ")),
                     QString::number(r.answered),
                     r.answered > 0 ? QStringLiteral("%1 %").arg(qRound(r.facility * 100))
                                    : QStringLiteral("—"),
                     r.discrimination ? decimal(*r.discrimination, 2) : QStringLiteral("—"),
                     chosen.join(QStringLiteral(" / ")));
        if (r.flagged())
            html += QStringLiteral("<br><span style=\"background: #ffe4c4\"><b>%1</b></span>")
                        .arg(esc(ItemFlagText(r)));
        html += QStringLiteral("</p>");
    }
    return html;
}

void PrintSheet(QPagedPaintDevice& device, const QString& html, const QFont& font) {
    // The face of the font in points: a screen font's size in pixels would shrink to nothing
    // on a printer's resolution.
    QFont paper(font.family());
    paper.setPointSize(kSheetPoints);
    QTextDocument doc;
    doc.setDefaultFont(paper);
    doc.setHtml(html);
    doc.print(&device);
}

QByteArray SheetPdf(const QString& html, const QFont& font, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Examora"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        PrintSheet(writer, html, font);
    }
    return bytes;
}

} // namespace examora
