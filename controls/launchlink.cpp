#include "launchlink.h"

#include "desktopentry.h"
#include "linkrules.h"
#include "services.h"

#include <QStringList>
#include <QUrl>

namespace examora {

int LaunchLink(const QString& target) {
    if (!IsOpenableLink(target))
        return launch::AccessDenied;
    if (services().openUrl(QUrl(target)))
        return launch::Opened;

    // The desktop gives no reason when it refuses; the classic one said "no association".
    const int shellCode = launch::NoAssociation;
    const QString exec = DefaultHandlerExec(QStringLiteral("text/html"));
    if (exec.isEmpty())
        return shellCode;
    QStringList words = SplitExecLine(CutCommandTemplate(exec));
    if (words.isEmpty())
        return shellCode;
    const QString program = words.takeFirst();
    // The target is one argument of its own: no shell and no splitting can change it.
    words << target;
    return services().startProgram(program, words) ? launch::Opened : launch::FileNotFound;
}

} // namespace examora
