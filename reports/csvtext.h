// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace examora {

// One cell of an exported table. Text is written so that no spreadsheet splits it or reads it
// as a formula; a number is written bare so that it stays a number.
struct CsvCell {
    CsvCell(QString text) : text(std::move(text)) {} // NOLINT(google-explicit-constructor)
    static CsvCell Number(int value);
    // A fraction with a decimal comma, as a Russian spreadsheet reads numbers.
    static CsvCell Number(double value, int decimals);

    QString text;
    bool number = false;
};

using CsvRow = std::vector<CsvCell>;

// A text cell as written: a cell that a spreadsheet would take for a formula (it begins with
// '=', '+', '-', '@', a tab or a CR) gets an apostrophe in front and is quoted; so is a cell
// holding ';', ',', '"', CR, LF or spaces at either end, with '"' doubled inside.
QString CsvField(const CsvCell& cell);

// UTF-8 with a byte-order mark, ';' between cells, CR LF after each row: what a spreadsheet set
// up for Russian opens directly, and what one set for ',' still splits right, every ',' being
// quoted.
QByteArray CsvDocument(const std::vector<CsvRow>& rows);

} // namespace examora
