// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "itemanalysis.h"
#include "journalrecord.h"
#include "schoolmark.h"
#include "summary.h"
#include "testversion.h"

#include <QByteArray>
#include <QFont>
#include <QString>

class QPagedPaintDevice;

namespace examora {

// One pupil's run as a sheet: test, date, name, figures, marks and the wrong answers with the
// right ones. record must hold its wrong-answer list (the journal's details of it).
QString PupilSheetHtml(const JournalRecord& record, const MarkThresholds& thresholds);

// The class summary as a sheet; selection says which records it covers (the window's filters).
QString ClassSummaryHtml(const ClassSummary& summary, const MarkThresholds& thresholds,
                         const QString& selection);

// The size of a sheet's text; headings are larger.
inline constexpr int kSheetPoints = 11;

// The item analysis of one version as a sheet, flagged questions marked.
QString ItemAnalysisHtml(const TestVersion& version, const ItemAnalysis& analysis,
                         const QString& selection);

// Lays the sheet out on the device's pages in the face of font: a printer or a PDF writer.
void PrintSheet(QPagedPaintDevice& device, const QString& html, const QFont& font);

// The sheet as a PDF document on A4, for the caller to save.
QByteArray SheetPdf(const QString& html, const QFont& font, const QString& title);

} // namespace examora
