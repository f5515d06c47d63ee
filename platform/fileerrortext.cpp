#include "fileerrortext.h"

#include "linereader.h"
#include "services.h"
#include "testfile.h"

#include <cerrno>
#include <cstring>

namespace examora {
namespace {

QString causeText(int code) {
    switch (code) {
    case ENOENT:
        return QStringLiteral("Файл или папка не найдены.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет доступа к файлу.");
    case EISDIR:
        return QStringLiteral("Это папка, а не файл.");
    case ENOTDIR:
        return QStringLiteral("Часть пути не является папкой.");
    case ENOSPC:
        return QStringLiteral("Недостаточно места на диске.");
    case EROFS:
        return QStringLiteral("Диск доступен только для чтения.");
#ifdef EDQUOT // not in the Windows C library: the file layer never gives it there
    case EDQUOT:
        return QStringLiteral("Превышена дисковая квота.");
#endif
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла.");
    case EBUSY:
        return QStringLiteral("Файл открыт в другой программе.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Открыто слишком много файлов.");
    case EIO:
        return QStringLiteral("Ошибка ввода-вывода.");
    default:
        return QStringLiteral("Системная ошибка %1 (%2).")
            .arg(code)
            .arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

// Why the file itself was refused, or what the system call answered.
QString reasonText(const FileError& error) {
    switch (error.cause) {
    case FileError::Cause::System:
        break;
    case FileError::Cause::NotAFile:
        return QStringLiteral("Это устройство или канал: путь не является файлом.");
    case FileError::Cause::LineTooLong:
        return QStringLiteral("Файл поврежден: строка %1 длиннее %2 МБ.")
            .arg(error.line)
            .arg(LineReader::kMaxLineLength >> 20);
    case FileError::Cause::TooManyLines:
        return QStringLiteral("Файл слишком велик: в нем больше %1 строк.").arg(kMaxTestLines);
    }
    return causeText(error.code);
}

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
    return QStringLiteral("%1\n%2\n\n%3").arg(actionText(error.action), path, reasonText(error));
}

} // namespace examora
