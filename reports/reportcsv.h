// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "itemanalysis.h"
#include "journalrecord.h"
#include "schoolmark.h"
#include "summary.h"
#include "testversion.h"

#include <QByteArray>
#include <vector>

namespace examora {

// The records as the journal window lists them, one row each, with the school mark.
QByteArray JournalCsv(const std::vector<const JournalRecord*>& records,
                      const MarkThresholds& thresholds);

// The item analysis of one version, one row per question.
QByteArray ItemAnalysisCsv(const TestVersion& version, const ItemAnalysis& analysis);

// The class figures, then one row per pupil with the best and the last result.
QByteArray SummaryCsv(const ClassSummary& summary, const MarkThresholds& thresholds);

} // namespace examora
