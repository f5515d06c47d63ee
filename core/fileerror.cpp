// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerror.h"

#include "linereader.h"
#include "testfile.h"

#include <cerrno>

namespace examora {

namespace {

std::string causeText(int code) {
    switch (code) {
    case ENOENT:
        return "Файл или папка не найдены.";
    case EACCES:
    case EPERM:
        return "Нет доступа к файлу.";
    case EISDIR:
        return "Это папка, а не файл.";
    case ENOTDIR:
        return "Часть пути не является папкой.";
    case ENOSPC:
        return "Недостаточно места на диске.";
    case EROFS:
        return "Диск доступен только для чтения.";
#ifdef EDQUOT
    case EDQUOT:
        return "Превышена дисковая квота.";
#endif
    case ENAMETOOLONG:
        return "Слишком длинное имя файла.";
    case EBUSY:
        return "Файл открыт в другой программе.";
    case EMFILE:
    case ENFILE:
        return "Открыто слишком много файлов.";
    case EIO:
        return "Ошибка ввода-вывода.";
    case ENOMEM:
        return "Не хватило памяти.";
    default:
        // The system's own words would be English.
        return "Системная ошибка " + std::to_string(code) + ".";
    }
}

} // namespace

std::string FileErrorReason(const FileError& error) {
    switch (error.cause) {
    case FileError::Cause::System:
        break;
    case FileError::Cause::NotAFile:
        return "Это устройство или канал: путь не является файлом.";
    case FileError::Cause::LineTooLong:
        return "Файл поврежден: строка " + std::to_string(error.line) + " длиннее " +
               std::to_string(LineReader::kMaxLineLength >> 20) + " МБ.";
    case FileError::Cause::TooManyLines:
        return "Файл слишком велик: в нем больше " + std::to_string(kMaxTestLines) + " строк.";
    case FileError::Cause::SameFile:
        return "Это тот же файл, из которого он получен: запись в него погубила бы исходный. "
               "Ничего не записано.";
    case FileError::Cause::TooManyToShuffle:
        return "В тесте больше " + std::to_string(error.line) + " вопросов: перемешать их нельзя.";
    }
    return causeText(error.code);
}

} // namespace examora
