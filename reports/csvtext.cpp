// SPDX-License-Identifier: GPL-3.0-or-later
#include "csvtext.h"

namespace examora {
namespace {

bool startsFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsQuotes(const QString& text) {
    for (const QChar c : text)
        switch (c.unicode()) {
        case ';':
        case ',':
        case '"':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

} // namespace

CsvCell CsvCell::Number(int value) {
    CsvCell cell(QString::number(value));
    cell.number = true;
    return cell;
}

CsvCell CsvCell::Number(double value, int decimals) {
    CsvCell cell(QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')));
    cell.number = true;
    return cell;
}

QString CsvField(const CsvCell& cell) {
    if (cell.number)
        return cell.text.contains(QLatin1Char(','))
                   ? QLatin1Char('"') + cell.text + QLatin1Char('"')
                   : cell.text;
    QString text = cell.text;
    // Quoted as well: the apostrophe must stay the first character of the cell.
    const bool neutralised = startsFormula(text);
    if (neutralised)
        text.prepend(QLatin1Char('\''));
    if (!neutralised && !needsQuotes(text))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray CsvDocument(const std::vector<CsvRow>& rows) {
    QString text;
    // About a hundred characters a row: one allocation instead of dozens for a big journal.
    text.reserve(static_cast<qsizetype>(rows.size()) * 100);
    for (const CsvRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(';');
            text += CsvField(row[i]);
        }
        text += QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace examora
