#pragma once

#include <QString>
#include <QStringList>

namespace examora {

// Result codes of opening a link, in the classic shell's numbering: above 32 is success, 32 or
// less says what went wrong.
namespace launch {
inline constexpr int OutOfResources = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int AccessDenied = 5;
inline constexpr int NoAssociation = 31;
inline constexpr int Opened = 33;
} // namespace launch

inline bool LaunchSucceeded(int code) {
    return code > 32;
}

// Where a link label's text leads: a text beginning with "www." (in any case) gets "http://"
// in front; anything else is taken as it stands.
QString LinkTarget(const QString& windowText);

// "Visit " or "E-mail " and the target without its "http://" or "mailto:"; any other target is
// its own tip.
QString MakeTipText(const QString& target);

// Links lead only to web pages and mail: http, https and mailto.
bool IsOpenableLink(const QString& target);

// The command template of the desktop's HTML handler cut at its placeholder: at the opening
// quote of a quoted field code, else at the first bare one; without one the template is whole.
// Whatever followed the placeholder is dropped. Field codes are %u, %U, %f and %F; "%%" is a
// plain percent sign.
QString CutCommandTemplate(const QString& commandTemplate);

// The command line the fallback runs: the cut template, one blank, the target.
QString FallbackCommandLine(const QString& commandTemplate, const QString& target);

// The words of a desktop entry's Exec value: blanks separate them, double quotes group them
// (with \" \` \$ \\ inside), "%%" becomes "%" and any remaining field code is dropped. An
// unterminated quote gives no words at all.
QStringList SplitExecLine(const QString& exec);

// The explanation of a failed open, for the code of LaunchLink.
QString LaunchFailureText(int code);
// The whole text of the failure box.
QString LaunchFailureMessage(int code);

} // namespace examora
