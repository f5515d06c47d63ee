#include "journalcsv.h"

#include <QStringList>

namespace examora {

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString PupilLocalTime(const JournalRecord& record) {
    return record.finishedUtc.addSecs(record.finishedOffset)
        .toUTC()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QByteArray JournalCsv(const std::vector<const JournalRecord*>& records) {
    QString text;
    auto row = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << CsvField(f);
        text += quoted.join(QLatin1Char(';')) + QLatin1String("\r\n");
    };
    row({QStringLiteral("Дата"), QStringLiteral("Ученик"), QStringLiteral("Логин"),
         QStringLiteral("Компьютер"), QStringLiteral("Тест"), QStringLiteral("Правильных"),
         QStringLiteral("Вопросов"), QStringLiteral("Балл"), QStringLiteral("Из")});
    for (const JournalRecord* r : records)
        row({PupilLocalTime(*r), r->pupilName, r->login, r->computer, r->testFileName,
             QString::number(r->correctCount), QString::number(r->questionCount),
             QString::number(r->mark), QString::number(r->maxMark)});
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace examora
