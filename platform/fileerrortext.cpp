// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerrortext.h"

#include "services.h"

namespace examora {
namespace {

QString actionText(FileError::Action action) {
    switch (action) {
    case FileError::Action::Open:
        return QStringLiteral("Не удается открыть файл");
    case FileError::Action::Create:
        return QStringLiteral("Не удается создать файл");
    case FileError::Action::Write:
        return QStringLiteral("Не удается записать файл");
    case FileError::Action::Replace:
        return QStringLiteral("Не удается заменить файл");
    }
    return QStringLiteral("Ошибка файла");
}

} // namespace

QString FileErrorText(const FileError& error) {
    const QString path = PathFromNative(error.path);
    return QStringLiteral("%1\n%2\n\n%3")
        .arg(actionText(error.action), path, QString::fromStdString(FileErrorReason(error)));
}

} // namespace examora
