// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchangeflow.h"

#include "atomicfile.h"
#include "commandids.h"
#include "examcheck.h"
#include "examsettings.h"
#include "exchange.h"
#include "reportdlg.h"
#include "services.h"
#include "testcheck.h"
#include "testfile.h"
#include "testfileoptions.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace examora {
namespace {

using namespace formats;

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList reportLines(const QString& fileName, const Diagnostics& diagnostics) {
    QStringList lines;
    const std::string file = fileName.toStdString();
    for (const Diagnostic& d : diagnostics)
        lines << utf8(FormatDiagnostic(file, d));
    return lines;
}

QString conversionSummary(const QString& fileName, const Conversion& c) {
    QString text = QStringLiteral("«%1»: вопросов %2, переносится %3.")
                       .arg(fileName)
                       .arg(c.found)
                       .arg(c.written);
    if (c.written == 0)
        return text + QStringLiteral(" Записывать нечего.");
    return text + (c.diagnostics.empty() ? QStringLiteral(" Всё переносится как есть.")
                                         : QStringLiteral(" Что не перенесено или изменено:"));
}

// Shows the report; true when the user chose to go on and write.
bool showReport(QWidget* owner, CReportDlg::Kind kind, const QString& summary,
                const QStringList& lines, bool canWrite,
                std::function<void(int row)> onOpenLine = {}) {
    CReportDlg dlg(kind, canWrite);
    dlg.m_strSummary = summary;
    dlg.m_lines = lines;
    dlg.m_onOpenLine = std::move(onOpenLine);
    return dlg.DoModal(owner) == IDOK && canWrite;
}

} // namespace

void ImportTestFile(QWidget* owner) {
    FileDialogOptions open;
    open.filter = QStringLiteral(" GIFT, Aiken, Moodle XML |*.txt;*.gift;*.xml| Все файлы |*.*||");
    const FileChoice source = services().openFileDialog(owner, open);
    if (!source.accepted)
        return;
    std::string bytes;
    if (auto error = ReadFileBytes(NativePath(source.path), bytes)) {
        services().fileError(owner, *error);
        return;
    }
    const Conversion read = ReadExchange(DetectFormat(bytes), bytes);
    std::string().swap(bytes); // the questions hold what is written: the file's bytes can go
    const bool canWrite = read.written > 0;
    if (!showReport(owner, CReportDlg::Kind::Import, conversionSummary(source.fileName, read),
                    reportLines(source.fileName, read.diagnostics), canWrite))
        return;
    const FileChoice target = services().saveFileDialog(owner, TestFileDialogOptions(true));
    if (!target.accepted)
        return;
    if (auto error = RefuseSameFile(NativePath(source.path), NativePath(target.path))) {
        services().fileError(owner, *error);
        return;
    }
    if (auto error = WriteImportedTest(NativePath(target.path), read))
        services().fileError(owner, *error);
}

void ExportTestFile(QWidget* owner) {
    const FileChoice source = services().openFileDialog(owner, TestFileDialogOptions(false));
    if (!source.accepted)
        return;
    Conversion test;
    if (auto error = ReadTestQuestions(NativePath(source.path), test)) {
        services().fileError(owner, *error);
        return;
    }
    // Moodle's upload form takes GIFT as .txt; the types stand in the order of ExchangeFormat.
    FileDialogOptions save;
    save.filter = QStringLiteral(" GIFT |*.txt| Aiken |*.txt| Moodle XML |*.xml||");
    save.defaultExtension = QStringLiteral("txt");
    save.confirmOverwrite = true;
    const FileChoice target = services().saveFileDialog(owner, save);
    if (!target.accepted)
        return;
    if (auto error = RefuseSameFile(NativePath(source.path), NativePath(target.path))) {
        services().fileError(owner, *error);
        return;
    }
    const auto format = static_cast<ExchangeFormat>(std::clamp(target.filterIndex, 0, 2));
    Conversion written = WriteExchange(format, test.questions);
    written.diagnostics.insert(written.diagnostics.begin(), test.diagnostics.begin(),
                               test.diagnostics.end());
    written.found = test.found;
    const bool canWrite = written.written > 0;
    if (!showReport(owner, CReportDlg::Kind::Export, conversionSummary(source.fileName, written),
                    reportLines(source.fileName, written.diagnostics), canWrite))
        return;
    if (auto error = WriteFileAtomically(NativePath(target.path), written.text))
        services().fileError(owner, *error);
}

void CheckTestFile(QWidget* owner, const OpenInEditor& openInEditor) {
    const FileChoice source = services().openFileDialog(owner, TestFileDialogOptions(false));
    if (!source.accepted)
        return;
    Diagnostics found;
    if (auto error = formats::CheckTestFile(NativePath(source.path), found)) {
        services().fileError(owner, *error);
        return;
    }
    QStringList lines = reportLines(source.fileName, found);
    int counts[3] = {0, 0, 0};
    for (const Diagnostic& d : found)
        ++counts[static_cast<int>(d.severity)];
    // The exam settings beside the test are checked with it, under their own name.
    const std::string examPath = ExamSettingsPath(NativePath(source.path));
    std::string examBytes;
    if (auto error = ReadFileBytes(examPath, examBytes)) {
        if (error->cause != FileError::Cause::System || error->code != ENOENT) {
            services().fileError(owner, *error);
            return;
        }
    } else {
        int lineCount = 0;
        const int questions =
            CountTestLines(NativePath(source.path), lineCount) ? 0 : lineCount / BlockLines;
        const Diagnostics exam = CheckExamSettingsBytes(examBytes, questions);
        for (const Diagnostic& d : exam)
            ++counts[static_cast<int>(d.severity)];
        lines << reportLines(QFileInfo(PathFromNative(examPath)).fileName(), exam);
    }
    const bool clean = counts[0] + counts[1] + counts[2] == 0;
    const QString summary =
        clean ? QStringLiteral("«%1»: ничего не найдено.").arg(source.fileName)
              : QStringLiteral("«%1»: ошибок %2, предупреждений %3, замечаний %4.")
                    .arg(source.fileName)
                    .arg(counts[0])
                    .arg(counts[1])
                    .arg(counts[2]);
    std::function<void(int)> openLine;
    if (openInEditor) {
        openLine = [&](int row) {
            if (row < 0 || row >= static_cast<int>(found.size()))
                return;
            // A finding about the whole file opens the first question.
            const long long line = std::max(found[static_cast<std::size_t>(row)].line, 1LL);
            // A test the editor opens has fewer lines than kMaxTestLines, so the number fits.
            openInEditor(source, static_cast<int>(std::min<long long>((line - 1) / BlockLines + 1,
                                                                      kMaxTestLines)));
        };
    }
    // The test's own findings come first, so a row past them is one of the exam settings'.
    showReport(owner, CReportDlg::Kind::Check, summary, lines, false, std::move(openLine));
}

} // namespace examora
