#include "linkrules.h"

#include <QUrl>

namespace examora {
namespace {

const QString kHttp = QStringLiteral("http://");
const QString kMailto = QStringLiteral("mailto:");

bool isPlaceholderLetter(QChar c) {
    return c == u'u' || c == u'U' || c == u'f' || c == u'F';
}

// Where the cut goes: the opening quote of the first quoted placeholder, or the first bare
// placeholder; -1 when there is none. "%%" is an escaped percent sign, never a placeholder.
qsizetype findPlaceholder(const QString& t, bool quoted) {
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'%')
            continue;
        if (t[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (!isPlaceholderLetter(t[i + 1]))
            continue;
        if (!quoted)
            return i;
        if (i > 0 && t[i - 1] == u'"' && i + 2 < t.size() && t[i + 2] == u'"')
            return i - 1;
    }
    return -1;
}

bool isFieldCode(const QString& word) {
    return word.size() == 2 && word[0] == u'%' && word[1] != u'%';
}

} // namespace

QString LinkTarget(const QString& windowText) {
    if (windowText.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return kHttp + windowText;
    return windowText;
}

QString MakeTipText(const QString& target) {
    if (target.startsWith(kHttp, Qt::CaseInsensitive))
        return QStringLiteral("Visit ") + target.mid(kHttp.size());
    if (target.startsWith(kMailto, Qt::CaseInsensitive))
        return QStringLiteral("E-mail ") + target.mid(kMailto.size());
    return target;
}

bool IsOpenableLink(const QString& target) {
    const QUrl url(target);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme(); // already lower case
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString CutCommandTemplate(const QString& commandTemplate) {
    qsizetype cut = findPlaceholder(commandTemplate, true);
    if (cut < 0)
        cut = findPlaceholder(commandTemplate, false);
    return cut < 0 ? commandTemplate : commandTemplate.left(cut);
}

QString FallbackCommandLine(const QString& commandTemplate, const QString& target) {
    return CutCommandTemplate(commandTemplate) + u' ' + target;
}

QStringList SplitExecLine(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuote) {
            if (c == u'"') {
                inQuote = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            inQuote = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuote)
        return {};
    if (inWord)
        words << word;

    QStringList result;
    for (QString& w : words) {
        if (isFieldCode(w))
            continue;
        result << w.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return result;
}

QString LaunchFailureText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE "
                              "transactions\nwere being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

QString LaunchFailureMessage(int code) {
    return QStringLiteral("Unable to open hyperlink:\n\n") + LaunchFailureText(code);
}

} // namespace examora
