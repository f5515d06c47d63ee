// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalstore.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace examora {
namespace {

// Qt finds its connections by name, and adding one under a name already in use replaces the first,
// so every store needs a name of its own. The counter is atomic because stores are opened on more
// than one thread; relaxed order is enough, since nothing but uniqueness hangs on the number.
QString newConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("examora-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // libpq splits its messages over indented lines; one line reads better in a window.
    return text.simplified();
}

// SQLite's primary result code of an error, 0 when there is none.
int sqliteCode(const QSqlError& e) {
    bool ok = false;
    // SQLite may report an extended code, which carries the primary one in its low byte: 266, a
    // failed read, gives 266 & 0xFF = 10, which is kSqliteIoErr. A code that is empty or no number
    // ends as 0 and takes the general message in localError.
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : 0;
}

// These are compared with the masked result of sqliteCode, so an extended code put here would
// never match.
constexpr int kSqlitePerm = 3, kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8,
              kSqliteIoErr = 10, kSqliteCorrupt = 11, kSqliteFull = 13, kSqliteCantOpen = 14,
              kSqliteNotADb = 26;

// The line between a damaged file and one that is merely out of reach. OpenLocal reports
// LocalFault::Damaged, and CheckLocalIntegrity a damaged verdict, on the strength of this answer;
// a busy, full or unreadable disk must not be added to it, or a sound journal would be called
// broken.
bool isDamage(int code) {
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

// What a failure of the local file means to the teacher.
JournalError localError(const QSqlError& e) {
    // The message is a clause in lower case without a full stop, because OpenLocal sets it after a
    // colon in a longer sentence. The driver's own words are kept apart in details.
    JournalError out;
    out.details = describe(e);
    switch (sqliteCode(e)) {
    case kSqliteBusy:
    case kSqliteLocked:
        out.message = QStringLiteral("журнал занят другой программой");
        break;
    case kSqliteFull:
        out.message = QStringLiteral("на диске нет места");
        break;
    case kSqlitePerm:
    case kSqliteReadOnly:
    case kSqliteCantOpen:
        out.message = QStringLiteral("нет права записи в файл журнала или в его папку");
        break;
    case kSqliteCorrupt:
    case kSqliteNotADb:
        out.message = QStringLiteral("файл журнала повреждён");
        break;
    case kSqliteIoErr:
        out.message = QStringLiteral("файл журнала не читается с диска");
        break;
    default:
        out.message = QStringLiteral("ошибка журнала на этом компьютере");
        break;
    }
    return out;
}

// What a failure on the way to the server or on it means; where names the server.
JournalError serverError(const QSqlError& e, const QString& where, const QString& user) {
    JournalError out;
    out.details = describe(e);
    // On PostgreSQL the native code is the five-character SQLSTATE, whose first two characters
    // name its class. That is why some tests below compare a prefix and others the whole code.
    const QString state = e.nativeErrorCode();
    const QString& text = out.details;
    auto says = [&text](const char* part) {
        return text.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    // This test must come first. A login refused while connecting may carry no SQLSTATE, and an
    // empty state would fall into the branch about a lost connection further down; so the text is
    // searched as well as the state, and the teacher is sent to the password and not to the
    // network.
    if (state.startsWith(QLatin1String("28")) || says("password") || says("authentication") ||
        says("pg_hba.conf") || says("role \""))
        out.message = QStringLiteral("Сервер журнала (%1) не принял вход пользователя «%2»: "
                                     "укажите пароль в ~/.pgpass или службу в pg_service.conf")
                          .arg(where, user);
    else if (state == QLatin1String("42501"))
        out.message = QStringLiteral("Пользователю «%1» это действие в журнале на сервере не "
                                     "разрешено: спросите того, кто ведёт сервер")
                          .arg(user);
    else if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
        out.message = QStringLiteral("Сервер журнала (%1) занят и не ответил вовремя: "
                                     "попробуйте ещё раз позже")
                          .arg(where);
    else if (state.isEmpty() || state.startsWith(QLatin1String("08")) ||
             state.startsWith(QLatin1String("57P")))
        out.message = QStringLiteral("Нет связи с сервером журнала (%1): проверьте сеть и "
                                     "настройки сервера")
                          .arg(where);
    else
        out.message =
            QStringLiteral("Сервер журнала (%1) ответил ошибкой: сообщите тому, кто его ведёт")
                .arg(where);
    return out;
}

#if defined(Q_OS_UNIX)
// Why the file at path may not be opened as this user's journal; empty when it may (or is not
// there yet). A link or someone else's file is never written through.
QString notOwnFile(const QString& path) {
    // lstat describes the link itself, where stat would follow it and describe the target, and the
    // test for a link below would then find nothing.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {}; // missing, or not even visible: opening says why
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("На месте журнала «%1» стоит символическая ссылка: Examora не "
                              "пишет через ссылки. Уберите её или положите туда сам журнал")
            .arg(path);
    // Reached when the path is not a link; a folder, a device or a pipe is turned away here before
    // SQLite tries to open it.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("На месте журнала «%1» лежит не файл, а папка или устройство: "
                              "уберите его")
            .arg(path);
    // The effective user is compared, the one whose rights the kernel applies when the file is
    // opened. A readable journal in someone else's name is turned away too.
    if (st.st_uid != ::geteuid())
        return QStringLiteral("Журнал «%1» принадлежит другому пользователю: Examora открывает "
                              "только свой журнал")
            .arg(path);
    return {};
}
#else
// Where there is no lstat this tests for a link and for something that is not a file; the owner is
// not looked at.
QString notOwnFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("На месте журнала «%1» стоит ссылка: Examora не пишет через "
                              "ссылки. Уберите её или положите туда сам журнал")
            .arg(path);
    // exists() is asked first so that a journal not yet created passes: isFile() is false for it
    // as well.
    if (info.exists() && !info.isFile())
        return QStringLiteral("На месте журнала «%1» лежит не файл: уберите его").arg(path);
    return {};
}
#endif

// examora_key(text): SearchKey in SQL, so that a search of the local journal folds case in
// every script and reads «ё» as «е» the way the window's own text does.
void searchKeyFunction(sqlite3_context* context, int, sqlite3_value** values) {
    // The text is fetched before its length, since fetching it is what may convert the value to
    // UTF-16, and the byte count has to belong to the converted form. An SQL NULL gives a null
    // pointer and the function answers NULL, as SQL functions usually do.
    const void* text = sqlite3_value_text16(values[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    // SQLite counts bytes and QString counts UTF-16 units, hence the halving here and the doubling
    // on the way out: 12 bytes are 6 units.
    const QString key = SearchKey(
        QString(reinterpret_cast<const QChar*>(text), sqlite3_value_bytes16(values[0]) / 2));
    // SQLITE_TRANSIENT makes SQLite take its own copy before the call returns; key is destroyed at
    // the end of this function, so a borrowed pointer would dangle.
    sqlite3_result_text16(context, key.utf16(), static_cast<int>(key.size() * 2), SQLITE_TRANSIENT);
}

// SQLite hands a collation text straight from its page, which may sit at an odd address.
QStringView alignedText(const void* text, int bytes, QString& copy) {
    // The view returned points either into SQLite's memory or into copy. The caller therefore owns
    // copy and must keep it alive as long as the view is in use; a local string in here would be
    // gone by then.
    const qsizetype length = bytes / 2;
    if (reinterpret_cast<std::uintptr_t>(text) % alignof(char16_t) == 0)
        return QStringView(static_cast<const char16_t*>(text), length);
    copy.resize(length);
    // memcpy may read from an odd address, which a read through a char16_t pointer may not. The
    // copy is made just for such texts, so most comparisons of a sort need not pay for it.
    std::memcpy(copy.data(), text, static_cast<std::size_t>(length) * 2);
    return copy;
}

// examora_ru: the journal window's order of texts, for its queries and its indexes.
int shownTextCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // Two buffers, because both texts can be misaligned in the same comparison and both views are
    // alive while CompareShownText runs.
    QString copyA;
    QString copyB;
    return CompareShownText(alignedText(a, lengthA, copyA), alignedText(b, lengthB, copyB));
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    // Qt hands out the driver's handle as a QVariant holding the pointer. The type name is checked
    // before the cast, so that a driver of another database gives null here and not a pointer of
    // the wrong kind.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// The search function and the collation, on each connection: an index in examora_ru cannot be
// read or written without it.
bool addSqliteFunctions(QSqlDatabase& db) {
    // The database has to be open, because the handle exists from then on; a null handle makes the
    // whole expression false. SQLITE_UTF16 asks for text in the machine's byte order, which is how
    // the two callbacks read it. SQLITE_DETERMINISTIC promises the same key for the same text, so
    // SQLite may reuse a result within a query.
    sqlite3* connection = sqliteHandle(db);
    return connection &&
           sqlite3_create_function_v2(connection, "examora_key", 1,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                      &searchKeyFunction, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_collation_v2(connection, "examora_ru", SQLITE_UTF16, nullptr,
                                       &shownTextCollation, nullptr) == SQLITE_OK;
}

// SQLite's progress handler while a schema step runs: a step of a large journal takes seconds,
// and a journal thread asked to stop (the program ending) breaks it off, rolled back.
int stopWhenAsked(void*) {
    // A result other than 0 makes SQLite abandon the running statement with an error, and the
    // schema step then ends as a failed one. The handler runs on the thread that executes the
    // statement, so currentThread() is the thread that was asked to stop.
    return QThread::currentThread()->isInterruptionRequested() ? 1 : 0;
}

// How often SQLite asks, in its virtual machine's steps; an index's sort is one step, so breaking
// off waits for the sort in hand (about a tenth of a second for 100,000 records).
constexpr int kStepsBetweenAsks = 10000;

// The table's and the export's columns of a record, for list() and page().
const char kSummaryColumns[] = "id, finished_utc, finished_offset, test_file_name, question_count, "
                               "correct_count, mark, max_mark, login, computer, pupil_name, "
                               "test_sha256, test_path, run_end";

QString timeText(const QDateTime& t) {
    // The result has a fixed width of 24 characters, as in 1970-01-02T03:04:05.006Z, so comparing
    // two of them as text compares the times. The SQLite side rests on that: ORDER BY finished_utc
    // and the bounds in where() work on this text, and another format would break both.
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// SQLite holds the times as written by TimeText; reading that one form by hand is several
// times faster than the general ISO parser, which a journal of 100,000 rows notices.
QDateTime timeValue(const QVariant& v) {
    // A driver that returns a real date and time, as the server's does, needs only the move to
    // UTC; text goes on to the parsing below.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toUTC();
    const QString s = v.toString();
    // Only the punctuation and the length are checked here, the digits by num. Whatever fails
    // takes the general parser at the end, which gives an invalid time for text it cannot read.
    if (s.size() == 24 && s[4] == u'-' && s[7] == u'-' && s[10] == u'T' && s[13] == u':' &&
        s[16] == u':' && s[19] == u'.' && s[23] == u'Z') {
        // Reads len digits from position at. A character that is no digit gives -1, which the
        // lower bounds on hours, minutes, seconds and milliseconds below turn away.
        auto num = [&s](int at, int len) {
            int n = 0;
            for (int i = at; i < at + len; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(num(0, 4), num(5, 2), num(8, 2));
        const int h = num(11, 2), m = num(14, 2), sec = num(17, 2), ms = num(20, 3);
        if (date.isValid() && h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60 &&
            ms >= 0) {
            // Days since the epoch, by the difference of two Julian day numbers. For
            // 1970-01-02T03:04:05.006Z day is 1, so ((1 * 24 + 3) * 60 + 4) * 60000 = 97440000,
            // and with 5000 + 6 the result is 97445006 ms. The LL suffix keeps the arithmetic in
            // 64 bits.
            const qint64 day = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
            return QDateTime::fromMSecsSinceEpoch(
                ((day * 24 + h) * 60 + m) * 60000LL + sec * 1000LL + ms, Qt::UTC);
        }
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs).toUTC();
}

// A null QString would be bound as NULL; the journal keeps "not known" as an empty text.
QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString idText(const QUuid& id) {
    // Ids are stored and looked up in this one form, 36 characters without braces. Rows of
    // results, answers, outbox and open_runs are matched by comparing it, so a second form
    // anywhere would make a record impossible to find.
    return id.toString(QUuid::WithoutBraces);
}

// The order is a contract with two other places: the values built in insertRows and the numbered
// reads in ReadRecordColumns. A column put in the middle shifts the meaning of those after it, so
// the three have to change together.
const char kPlainColumns[] = "id, started_utc, started_offset, finished_utc, finished_offset, "
                             "test_file_name, test_path, test_sha256, question_count, "
                             "correct_count, mark, max_mark, login, computer, pupil_name, "
                             "program_version";
// Since the exam step of the schema.
const char kExamColumns[] = "run_end, exam_settings, order_seed";

} // namespace

// Gives 16 columns, or 19 with the exam ones at the end. Because those come last, the first 16
// keep their positions whichever list is asked for, and callers can append a column of their own,
// as insertRows and details do with wrong_list.
QString RecordColumns(bool withExam) {
    QString columns = QLatin1String(kPlainColumns);
    if (withExam)
        columns += QStringLiteral(", ") + QLatin1String(kExamColumns);
    return columns;
}

// The query must have selected RecordColumns with the same withExam, starting at column 0. The
// return value is the index of the first column after those read, 16 or 19, so that a caller finds
// what it appended without counting: details reads wrong_list at 19.
int ReadRecordColumns(const QSqlQuery& q, JournalRecord& r, bool withExam) {
    r.id = QUuid::fromString(q.value(0).toString());
    r.startedUtc = timeValue(q.value(1));
    r.startedOffset = q.value(2).toInt();
    r.finishedUtc = timeValue(q.value(3));
    r.finishedOffset = q.value(4).toInt();
    r.testFileName = q.value(5).toString();
    r.testPath = q.value(6).toString();
    r.testSha256 = q.value(7).toString();
    r.questionCount = q.value(8).toInt();
    r.correctCount = q.value(9).toInt();
    r.mark = q.value(10).toInt();
    r.maxMark = q.value(11).toInt();
    r.login = q.value(12).toString();
    r.computer = q.value(13).toString();
    r.pupilName = q.value(14).toString();
    r.programVersion = q.value(15).toString();
    // Without the exam columns the record's end, exam settings and order seed keep the values they
    // had on entry.
    if (!withExam)
        return 16;
    r.end = RunEndFromText(q.value(16).toString());
    r.examSettings = q.value(17).toString();
    r.orderSeed = q.value(18).toString();
    return 19;
}

namespace {

// A run in progress, kept whole in one row: it is only ever read back whole, by this computer.
QString openRunText(const OpenRun& run) {
    const JournalRecord& r = run.record;
    // An answer is stored as an array of five values told apart by position alone: question
    // number, button, right, shown number, shown button. openRunFrom reads the same positions, so
    // a new value belongs at the end.
    QJsonArray answers;
    for (const JournalAnswer& a : r.answers)
        answers.append(
            QJsonArray{a.questionNumber, a.button, a.right, a.shownNumber, a.shownButton});
    // The time used is absent from this object: it has its own column, used_ms, and openRunFrom
    // receives it separately. Everything else in an OpenRun has to be named both here and there,
    // or it is lost when a run is taken up again.
    const QJsonObject o{
        {QStringLiteral("id"), idText(r.id)},
        {QStringLiteral("started"), timeText(r.startedUtc)},
        {QStringLiteral("startedOffset"), r.startedOffset},
        {QStringLiteral("finished"), timeText(r.finishedUtc)},
        {QStringLiteral("finishedOffset"), r.finishedOffset},
        {QStringLiteral("testFileName"), r.testFileName},
        {QStringLiteral("testPath"), r.testPath},
        {QStringLiteral("testSha256"), r.testSha256},
        {QStringLiteral("questionCount"), r.questionCount},
        {QStringLiteral("correctCount"), r.correctCount},
        {QStringLiteral("mark"), r.mark},
        {QStringLiteral("maxMark"), r.maxMark},
        {QStringLiteral("wrongList"), r.wrongList},
        {QStringLiteral("login"), r.login},
        {QStringLiteral("computer"), r.computer},
        {QStringLiteral("pupilName"), r.pupilName},
        {QStringLiteral("programVersion"), r.programVersion},
        {QStringLiteral("end"), RunEndText(r.end)},
        {QStringLiteral("examSettings"), r.examSettings},
        {QStringLiteral("orderSeed"), r.orderSeed},
        {QStringLiteral("answers"), answers},
        {QStringLiteral("serverTest"), run.serverTest},
        {QStringLiteral("markAsked"), run.markAsked},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<OpenRun> openRunFrom(const QString& text, qint64 usedMs) {
    // The reverse of openRunText. A key missing from the text reads as an empty string, 0 or false
    // and is not an error, so a row that lacks a newer field can still be read; text that is no
    // JSON object gives nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    auto str = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    auto num = [&o](const char* key) { return o.value(QLatin1String(key)).toInt(); };
    OpenRun run;
    run.usedMs = usedMs;
    // toInteger reads all 64 bits of the number; the num helper goes through toInt, which answers
    // 0 for a value that does not fit an int.
    run.serverTest = o.value(QLatin1String("serverTest")).toInteger();
    run.markAsked = o.value(QLatin1String("markAsked")).toBool();
    JournalRecord& r = run.record;
    r.id = QUuid::fromString(str("id"));
    // A run without a readable id could not be tied to its row or to the record it should become,
    // so the whole row is passed over.
    if (r.id.isNull())
        return std::nullopt;
    r.startedUtc = timeValue(str("started"));
    r.startedOffset = num("startedOffset");
    r.finishedUtc = timeValue(str("finished"));
    r.finishedOffset = num("finishedOffset");
    r.testFileName = str("testFileName");
    r.testPath = str("testPath");
    r.testSha256 = str("testSha256");
    r.questionCount = num("questionCount");
    r.correctCount = num("correctCount");
    r.mark = num("mark");
    r.maxMark = num("maxMark");
    r.wrongList = str("wrongList");
    r.login = str("login");
    r.computer = str("computer");
    r.pupilName = str("pupilName");
    r.programVersion = str("programVersion");
    r.end = RunEndFromText(str("end"));
    r.examSettings = str("examSettings");
    r.orderSeed = str("orderSeed");
    // Reading past the end of a shorter array gives an undefined value, and so 0 or false for that
    // field.
    for (const auto& v : o.value(QLatin1String("answers")).toArray()) {
        const QJsonArray a = v.toArray();
        r.answers.push_back(
            {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toBool(), a.at(3).toInt(), a.at(4).toInt()});
    }
    return run;
}

void readSummary(const QSqlQuery& q, JournalRecord& r) {
    // The positions follow kSummaryColumns and not RecordColumns. Such a record is partial: its
    // start, program version, wrong list, exam settings, order seed and answers stay as
    // constructed, and details() is the way to a full one.
    r.id = QUuid::fromString(q.value(0).toString());
    r.finishedUtc = timeValue(q.value(1));
    r.finishedOffset = q.value(2).toInt();
    r.testFileName = q.value(3).toString();
    r.questionCount = q.value(4).toInt();
    r.correctCount = q.value(5).toInt();
    r.mark = q.value(6).toInt();
    r.maxMark = q.value(7).toInt();
    r.login = q.value(8).toString();
    r.computer = q.value(9).toString();
    r.pupilName = q.value(10).toString();
    r.testSha256 = q.value(11).toString();
    r.testPath = q.value(12).toString();
    r.end = RunEndFromText(q.value(13).toString());
}

// The order's key as SQL: the same text as its index in the schema version given. Before the
// Russian order the local file's text indexes were in NOCASE, the server's in code points.
QString orderTerm(JournalSortKey key, Dialect dialect, int schema) {
    // A difference from the index's text does not fail, it merely makes the database sort the
    // whole table for a page. So the version decides: with schema 5 on SQLite the computer's term
    // is computer COLLATE NOCASE, with schema 6 the suffix comes from ShownTextOrder.
    const QLatin1String text(schema >= kRussianOrderSchemaVersion ? ShownTextOrder(dialect)
                             : dialect == Dialect::Sqlite         ? " COLLATE NOCASE"
                                                                  : "");
    switch (key) {
    case JournalSortKey::Pupil:
        return QLatin1String(kPupilShownSql) + text;
    case JournalSortKey::Computer:
        return QStringLiteral("computer") + text;
    case JournalSortKey::Test:
        return QStringLiteral("test_file_name") + text;
    case JournalSortKey::Share:
        return QLatin1String(kRightShareSql);
    case JournalSortKey::Mark:
        return QStringLiteral("mark");
    // Leaves the switch for the return below, which also serves a value outside the enumeration,
    // so the result is never an empty term in the ORDER BY.
    case JournalSortKey::Finished:
        break;
    }
    return QStringLiteral("finished_utc");
}

// The service name goes into libpq's option string, where a blank or quote would end it.
bool plainServiceName(const QString& s) {
    // Compiled once and kept, since the pattern does not change. At least one character is
    // required, so an empty name does not match; OpenServer asks about names that are not empty.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(s).hasMatch();
}

#if defined(Q_OS_UNIX)
// Whether a PostgreSQL server answers at host:port within timeoutMs, found without blocking:
// a non-blocking connection, then the protocol's SSL request, to which a live server answers one
// byte. Waits in short slices, so a thread asked to stop does at once. Empty when it answers.
QString serverSilence(const QString& host, int port, int timeoutMs) {
    // Returns the reason as text, and an empty string for success. Each step below runs only while
    // why is still empty, so the first failure is the one reported and the socket is closed in a
    // single place at the end.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                      &found) != 0 ||
        !found)
        return QStringLiteral("адрес сервера не найден");
    // SOCK_NONBLOCK lets connect return before the connection stands, so that the waiting happens
    // in await, where a request to stop is noticed. SOCK_CLOEXEC keeps the socket out of programs
    // started meanwhile.
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QString why;
    // EINPROGRESS is the usual answer of a non-blocking connect and no failure; how the attempt
    // ended is asked through SO_ERROR once the socket is writable.
    if (fd < 0 || (::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS))
        why = QString::fromLocal8Bit(std::strerror(errno));
    ::freeaddrinfo(found);
    // One deadline serves both waits. With a limit of 5000 ms, a connection that takes 4000 leaves
    // 1000 for the server's byte.
    const QDeadlineTimer deadline(timeoutMs);
    // Waits for the socket to be ready one way; empty when it is.
    auto await = [fd, &deadline](short events) -> QString {
        for (;;) {
            // Tested before the deadline and again after each poll of at most 50 ms, which is
            // about how long a thread asked to stop can stay here.
            if (QThread::currentThread()->isInterruptionRequested())
                return QStringLiteral("прервано");
            if (deadline.hasExpired())
                return QStringLiteral("сервер не ответил вовремя");
            pollfd p{fd, events, 0};
            const int ready = ::poll(&p, 1, 50);
            // Ready does not mean successful: poll also returns when the socket is in error or was
            // closed at the other end. The callers find that out from SO_ERROR or from recv.
            if (ready > 0)
                return {};
            // A wait broken by a signal (EINTR) is not a failure; the loop goes round again with
            // the same deadline.
            if (ready < 0 && errno != EINTR)
                return QString::fromLocal8Bit(std::strerror(errno));
        }
    };
    if (why.isEmpty())
        why = await(POLLOUT);
    // A refused connection makes the socket writable too, so this is the point where a closed port
    // is told from an open one.
    if (why.isEmpty()) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            why = QString::fromLocal8Bit(std::strerror(error));
    }
    // Length 8, code 80877103: the SSL request every server answers with 'S' or 'N'.
    const unsigned char request[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};
    // MSG_NOSIGNAL turns a connection closed by the peer into an error code; without it the write
    // could raise SIGPIPE and end the program.
    if (why.isEmpty() && ::send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (why.isEmpty())
        why = await(POLLIN);
    // recv gives 0 when the peer closed without answering. That, a failed read and a byte other
    // than S or N end in the same message: something listens on the port but does not speak the
    // protocol.
    char answer = 0;
    if (why.isEmpty() && (::recv(fd, &answer, 1, 0) != 1 || (answer != 'S' && answer != 'N')))
        why = QStringLiteral("на этом порту отвечает не PostgreSQL");
    // The probe's connection has done its work and is not handed on: the driver makes its own
    // afterwards.
    if (fd >= 0)
        ::close(fd);
    return why;
}
#else
// Without the probe the answer is always an empty string, that is, no objection. OpenServer then
// goes straight to the driver's open, which its connect_timeout bounds.
QString serverSilence(const QString&, int, int) {
    return {};
}
#endif

} // namespace

// Only notes the dialect and the name. The Qt connection itself is added by OpenLocal, OpenServer
// or CheckLocalIntegrity, and the destructor removes it under the same name.
JournalStore::JournalStore(Dialect dialect, const QString& connectionName)
    : m_dialect(dialect), m_connectionName(connectionName) {}

int JournalStore::schemaVersion() {
    // Another connection may upgrade the local file while this one is open, so the version is read
    // again until it reaches the newest. The clamp keeps a known version when a read fails and
    // caps a later one: with 4 known, -1 gives 4, 6 gives 6 and 7 gives 6. The server's version
    // stays as OpenServer found it.
    if (m_dialect == Dialect::Sqlite && m_schemaVersion < kJournalSchemaVersion)
        m_schemaVersion = std::clamp(JournalSchemaVersion(m_db, m_dialect), m_schemaVersion,
                                     kJournalSchemaVersion);
    return m_schemaVersion;
}

JournalStore::~JournalStore() {
    // The order matters. Prepared calls hold on to the connection and go first; then it is closed,
    // and the member is overwritten so that no copy of the database object is left. Qt demands
    // that before removeDatabase, and otherwise warns that the connection is still in use.
    m_calls.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool JournalStore::fail(const QSqlQuery& q) {
    return fail(q.lastError());
}

// Returns false in every case, so a method can end in q.exec() || fail(q). The damage flag can
// become true for the local file alone; an error of the server clears it.
bool JournalStore::fail(const QSqlError& e) {
    if (m_dialect == Dialect::Sqlite) {
        m_lastError = localError(e);
        m_lastDamage = isDamage(sqliteCode(e));
    } else {
        m_lastError = serverError(e, m_where, m_db.userName());
        m_lastDamage = false;
    }
    return false;
}

// For refusals decided by this class itself, with no database error behind them: details stay
// empty and the damage flag is cleared.
bool JournalStore::fail(const QString& text) {
    m_lastError = {text, QString()};
    m_lastDamage = false;
    return false;
}

bool JournalStore::exec(const QString& sql) {
    QSqlQuery q(m_db);
    return q.exec(sql) || fail(q);
}

// Goes past exec() on purpose of keeping the error: a ROLLBACK that failed there would call fail()
// and overwrite the reason the caller is about to report. Its own result is therefore dropped.
void JournalStore::rollback() {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

std::unique_ptr<JournalStore> JournalStore::OpenLocal(const QString& path, JournalError* error,
                                                      LocalFault* fault, int busyTimeoutMs,
                                                      LocalSchema schemaWay) {
    // Both out parameters may be null. Returning nullptr lets each refusal below be a single
    // return statement, which also destroys a half-opened store and with it the connection.
    auto refuse = [&](LocalFault why, const QString& message, const QString& details = {}) {
        if (fault)
            *fault = why;
        if (error)
            *error = {message, details};
        return nullptr;
    };
    if (fault)
        *fault = LocalFault::None;
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds for a folder that is there already, so a failure means it could not be
    // made.
    if (!QDir().mkpath(folder))
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Не удалось создать папку журнала «%1»: проверьте права на "
                                     "неё и на папку над ней")
                          .arg(folder));
    // SQLite writes to the -wal and -shm files beside the journal as well, so a link in place of
    // one of them would lead its writes elsewhere just as one in place of the journal would.
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (const QString why = notOwnFile(file); !why.isEmpty())
            return refuse(LocalFault::NotOwnFile, why);
    const QFileInfo info(path);
    // Asked before the open, because opening creates a missing file. An empty file counts as new.
    // The answer decides two things later: whether the text encoding may still be chosen, which
    // SQLite allows only before the database has content, and whether an error may be called
    // damage.
    const bool existed = info.exists() && info.size() > 0;
    std::unique_ptr<JournalStore> s(new JournalStore(Dialect::Sqlite, newConnectionName()));
    s->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s->m_connectionName);
    if (!s->m_db.isValid())
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Журнал не открывается: не установлен драйвер SQLite "
                                     "(пакет libqt6sql6-sqlite)"));
    s->m_db.setDatabaseName(path);
    s->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    auto failed = [&](const QSqlError& e) {
        const JournalError local = localError(e);
        // Busy, locked, read-only or unreadable is never a reason to touch the file.
        if (existed && isDamage(sqliteCode(e)))
            return refuse(LocalFault::Damaged, QStringLiteral("Журнал «%1» повреждён").arg(path),
                          local.details);
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Журнал «%1» не открывается: %2").arg(path, local.message),
                      local.details);
    };
    // SQLite falls back to read-only when it may not write a file, and the open would then
    // succeed. Tested here, the teacher learns of it now and not when the first result has to be
    // stored.
    if (existed && !info.isWritable())
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Журнал «%1» не открывается для записи: у файла нет права "
                                     "записи или диск только для чтения")
                          .arg(path));
    if (!s->m_db.open())
        return failed(s->m_db.lastError());
    // Has to stand before the schema step, which may build or touch indexes in examora_ru, and can
    // stand only after the open, which creates the handle.
    if (!addSqliteFunctions(s->m_db))
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Журнал «%1» не открывается: SQLite этой системы не "
                                     "принимает функцию поиска и порядок русских имён")
                          .arg(path));
    // Declared after s, so on the early returns it is destroyed first; a query must not outlive
    // the connection that the store's destructor removes.
    QSqlQuery q(s->m_db);
    // Qt reads text as UTF-16: stored so, a large journal is read without converting.
    if (!existed && !q.exec(QStringLiteral("PRAGMA encoding = 'UTF-16le'")))
        return failed(q.lastError());
    // Read first: setting the mode rewrites the header, which a damaged file must not see.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return failed(q.lastError());
    // The mode is stored in the file itself, so a journal already in WAL is left unwritten here.
    if (q.value(0).toString() != QLatin1String("wal") &&
        !q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return failed(q.lastError());
    // SQLite keeps this setting per connection and has it off by default, so each opening must ask
    // for it; inside a transaction the statement would have no effect, which is why it stands
    // before the schema step.
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return failed(q.lastError());
    // Ends the last statement, so that none is pending on the connection when the schema step
    // opens its transactions.
    q.finish();
    SchemaOutcome schema;
    schema.foundVersion = JournalSchemaVersion(s->m_db, Dialect::Sqlite, &schema.error);
    // AsFound takes a file that has a schema as it is, whatever its version. An empty file (0) or
    // one whose version cannot be read (-1) goes through the migration in both ways, which either
    // creates the schema or reports the failure.
    if (schemaWay == LocalSchema::AsFound && schema.foundVersion > 0) {
        schema.state =
            schema.foundVersion > kJournalSchemaVersion ? SchemaState::Newer : SchemaState::Current;
        s->m_schemaVersion = std::min(schema.foundVersion, kJournalSchemaVersion);
    } else {
        sqlite3* connection = sqliteHandle(s->m_db);
        // The handler is set for the migration alone and taken off right after it. Left in place,
        // it would also break off ordinary statements of a thread asked to stop, such as the one
        // that stores a result.
        sqlite3_progress_handler(connection, kStepsBetweenAsks, &stopWhenAsked, nullptr);
        schema = MigrateJournalSchema(s->m_db, Dialect::Sqlite);
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
    }
    if (schema.state == SchemaState::Newer)
        return refuse(LocalFault::Newer,
                      QStringLiteral("Журнал «%1» записан более новой версией программы (схема "
                                     "%2, эта программа знает %3): обновите Examora")
                          .arg(path)
                          .arg(schema.foundVersion)
                          .arg(kJournalSchemaVersion));
    if (schema.state == SchemaState::Failed) {
        // The schema's own table tells a damaged file from one that cannot be written.
        QSqlQuery probe(s->m_db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")))
            return failed(probe.lastError());
        return refuse(LocalFault::CannotOpen,
                      QStringLiteral("Журнал «%1» не удалось обновить до новой версии: проверьте "
                                     "право записи в него")
                          .arg(path),
                      schema.error);
    }
    return s;
}

IntegrityReport JournalStore::CheckLocalIntegrity(const QString& path) {
    IntegrityReport report;
    if (!notOwnFile(path).isEmpty()) {
        report.details = notOwnFile(path);
        return report;
    }
    // A store on the stack serves as the holder of a separate connection: its destructor closes
    // and removes it on every return below. No schema is read or upgraded on this way.
    JournalStore s(Dialect::Sqlite, newConnectionName());
    s.m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s.m_connectionName);
    s.m_db.setDatabaseName(path);
    s.m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kWorkerBusyMs));
    // Fills the report from a database error. Only the two damage codes make it a finding; a busy
    // or unreadable file says nothing about its content and stays unknown.
    auto verdictOf = [&report](const QSqlError& e) {
        report.details = describe(e);
        report.verdict =
            isDamage(sqliteCode(e)) ? IntegrityVerdict::Damaged : IntegrityVerdict::Unknown;
        return report;
    };
    if (!s.m_db.open())
        return verdictOf(s.m_db.lastError());
    addSqliteFunctions(s.m_db);
    QSqlQuery q(s.m_db);
    // quick_check leaves out the comparison of indexes with their tables that integrity_check
    // makes, which shortens the run on a large journal.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return verdictOf(q.lastError());
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString();
    // next() returns false at the end of the rows and also on an error, so the two are told apart
    // here. Without this a check broken off halfway would be judged by the findings it had got to.
    if (q.lastError().isValid())
        return verdictOf(q.lastError());
    // A sound file gives exactly one row, ok. Other rows describe a problem each and are joined
    // for details; no row at all proves nothing and counts as unknown.
    if (findings == QStringList{QStringLiteral("ok")}) {
        report.verdict = IntegrityVerdict::Healthy;
        return report;
    }
    report.details = findings.join(QStringLiteral("; "));
    report.verdict = findings.isEmpty() ? IntegrityVerdict::Unknown : IntegrityVerdict::Damaged;
    return report;
}

std::unique_ptr<JournalStore> JournalStore::OpenServer(const ServerSettings& server,
                                                       JournalError* error, bool createSchema) {
    auto refuse = [error](const QString& text, const QString& details = {}) {
        if (error)
            *error = {text, details};
        return nullptr;
    };
    // Has to come before the options are put together, where the name is inserted into the text as
    // it stands.
    if (!server.service.isEmpty() && !plainServiceName(server.service))
        return refuse(QStringLiteral("Имя службы «%1» может содержать только латинские буквы, "
                                     "цифры, точку, дефис и подчёркивание: исправьте его в "
                                     "настройках")
                          .arg(server.service));
    std::unique_ptr<JournalStore> s(new JournalStore(Dialect::Postgres, newConnectionName()));
    s->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), s->m_connectionName);
    if (!s->m_db.isValid())
        return refuse(QStringLiteral("Нет связи с сервером журнала: не установлен драйвер "
                                     "PostgreSQL (пакет libqt6sql6-psql)"));
    // An empty host is not passed on, and the port goes with it: the service or libpq's own
    // defaults then decide where to connect.
    if (!server.host.isEmpty()) {
        s->m_db.setHostName(server.host);
        s->m_db.setPort(server.port);
    }
    s->m_db.setDatabaseName(server.database);
    s->m_db.setUserName(server.user);
    // Each limit bounds one way of waiting: the connection, a statement, a lock, a peer gone
    // silent. None of them is waited out by a window, only by the thread that asked.
    const int connectSeconds = std::max(1, server.connectTimeoutSeconds);
    // The units differ: connect_timeout is in seconds and tcp_user_timeout in milliseconds, so a
    // setting of 5 gives 5 and 5000. The floor of 1 second matters because libpq reads 0 as no
    // limit. The keepalives give up on a silent peer after about 10 + 3 * 3 = 19 seconds. The
    // quoted options set the statement and lock limits for the whole session.
    QString options = QStringLiteral("connect_timeout=%1;application_name=Examora;"
                                     "keepalives=1;keepalives_idle=10;keepalives_interval=3;"
                                     "keepalives_count=3;tcp_user_timeout=%2;"
                                     "options='-c statement_timeout=%3 -c lock_timeout=%4'")
                          .arg(connectSeconds)
                          .arg(connectSeconds * 1000)
                          .arg(kServerStatementMs)
                          .arg(kServerLockMs);
    if (!server.service.isEmpty())
        options += QStringLiteral(";service=") + server.service;
    s->m_db.setConnectOptions(options);
    // The server's name as the teacher will see it; serverError puts it into its messages, so it
    // must be set before the first failure can be reported.
    s->m_where = server.service.isEmpty()
                     ? QStringLiteral("%1:%2").arg(server.host).arg(server.port)
                     : QStringLiteral("служба «%1»").arg(server.service);
    // libpq's own connection cannot be interrupted: it is made only once the server has
    // answered. A service names its server in a file libpq reads, so it is left to libpq.
    if (server.service.isEmpty() && !server.host.isEmpty() && !server.host.startsWith(u'/'))
        if (const QString silence = serverSilence(server.host, server.port, connectSeconds * 1000);
            !silence.isEmpty())
            return refuse(QStringLiteral("Нет связи с сервером журнала (%1): проверьте сеть и "
                                         "настройки сервера")
                              .arg(s->m_where),
                          silence);
    // A service, an empty host or a host that begins with a slash, which libpq takes for a folder
    // with a Unix socket, gets here without the probe. For those connect_timeout is what limits
    // the wait.
    if (!s->m_db.open()) {
        const JournalError why = serverError(s->m_db.lastError(), s->m_where, server.user);
        return refuse(why.message, why.details);
    }
    // The migration below would fill an empty database with the schema. A caller that does not
    // want that is stopped at version 0, while a schema that is merely old goes on to be upgraded
    // if the login may do so.
    if (!createSchema) {
        QString why;
        const int version = JournalSchemaVersion(s->m_db, Dialect::Postgres, &why);
        if (version < 0)
            return refuse(QStringLiteral("Журнал на сервере (%1) не читается: спросите того, кто "
                                         "ведёт сервер")
                              .arg(s->m_where),
                          why);
        if (version == 0)
            return refuse(QStringLiteral("На сервере (%1) нет журнала Examora: создайте его "
                                         "сценарием examora-journal.sql")
                              .arg(s->m_where));
    }
    const SchemaOutcome schema = MigrateJournalSchema(s->m_db, Dialect::Postgres);
    if (schema.state == SchemaState::Newer)
        return refuse(QStringLiteral("Журнал на сервере создан более новой версией Examora "
                                     "(схема %1, эта программа знает %2): обновите программу, а "
                                     "пока результаты остаются на этом компьютере")
                          .arg(schema.foundVersion)
                          .arg(kJournalSchemaVersion));
    // Assumed to be current, which holds for Current and Migrated; the branch below puts the older
    // number back.
    s->m_schemaVersion = kJournalSchemaVersion;
    if (schema.state == SchemaState::Older || schema.state == SchemaState::Failed) {
        // An older schema still takes results; what is new waits for the teachers' side.
        if (schema.foundVersion < 1) {
            if (schema.state == SchemaState::Older)
                return refuse(QStringLiteral("На сервере нет журнала Examora. Его создаёт "
                                             "сценарий examora-journal.sql или программа "
                                             "учителя."));
            return refuse(QStringLiteral("Не удалось подготовить журнал на сервере: создайте его "
                                         "сценарием examora-journal.sql"),
                          schema.error);
        }
        // From here the store lives with the older schema: insertRows and orderTerm choose their
        // columns and order by this number. The note is not an error, the store is still returned.
        // With version 2, for instance, plain runs are accepted and exam runs are refused.
        s->m_schemaVersion = schema.foundVersion;
        s->m_schemaNote =
            schema.state == SchemaState::Older
                ? QStringLiteral("Схема журнала на сервере старая (%1, нужна %2); её обновляет "
                                 "программа учителя или сценарий examora-journal.sql.")
                      .arg(schema.foundVersion)
                      .arg(kJournalSchemaVersion)
                : QStringLiteral("Схему журнала на сервере не удалось обновить (%1 → %2): %3. "
                                 "Обновите её сценарием examora-journal.sql.")
                      .arg(schema.foundVersion)
                      .arg(kJournalSchemaVersion)
                      .arg(schema.error);
    }
    return s;
}

// One record in a transaction of its own. Both insertInBatch and commitBatch roll back when they
// fail, so no transaction is left open on any return. AlreadyStored is a success, which is what
// lets JournalSender send a record again after a failure between the server's commit and the local
// delete.
InsertOutcome JournalStore::insert(const JournalRecord& r, bool queueForServer) {
    if (!beginBatch())
        return InsertOutcome::Failed;
    const InsertOutcome outcome = insertInBatch(r, queueForServer);
    if (outcome == InsertOutcome::Failed || !commitBatch())
        return InsertOutcome::Failed;
    return outcome;
}

bool JournalStore::beginBatch() {
    m_lastError = {};
    m_lastDamage = false;
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where the busy timeout applies. A plain
    // BEGIN would take it at the first write, and a transaction that had read before could then be
    // refused without a wait.
    return exec(m_dialect == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                             : QStringLiteral("BEGIN"));
}

bool JournalStore::commitBatch() {
    if (exec(QStringLiteral("COMMIT")))
        return true;
    // A COMMIT that fails, for example on a busy file, can leave the transaction open, and the
    // next BEGIN on this connection would fail. The reason is already kept by exec() and survives
    // the rollback.
    rollback();
    return false;
}

InsertOutcome JournalStore::insertInBatch(const JournalRecord& r, bool queueForServer) {
    const InsertOutcome outcome = insertRows(r, queueForServer);
    // The rollback covers the whole batch, the records inserted before this one included. After
    // Failed the caller has no transaction any more and has to start again with beginBatch.
    if (outcome == InsertOutcome::Failed)
        rollback();
    return outcome;
}

// Does the writing and neither opens nor ends a transaction: it has to be called between
// beginBatch and commitBatch, so that the record, its answers, the end of its open run and its
// place in the outbox are stored together or not at all.
InsertOutcome JournalStore::insertRows(const JournalRecord& r, bool queueForServer) {
    // A server whose schema the teachers' side has not yet brought to exam mode takes a plain
    // run in its older columns; an exam run waits, since those columns would tell it wrongly.
    const bool examColumns = schemaVersion() >= kExamSchemaVersion;
    if (!examColumns && CarriesExamRun(r)) {
        fail(QStringLiteral("в схеме журнала на сервере (%1) нет места для экзамена; её "
                            "обновляет программа учителя или сценарий examora-journal.sql")
                 .arg(m_schemaVersion));
        return InsertOutcome::Failed;
    }
    const QString id = idText(r.id);
    QString columns = RecordColumns(examColumns);
    // In the order of RecordColumns. With the exam columns there are 16 + 3 values and wrong_list
    // as the last, so 20 marks; without them 17. The marks are counted from this list, so a value
    // without a column shows up as an SQL error.
    QVariantList values = {QVariant(id),
                           QVariant(timeText(r.startedUtc)),
                           QVariant(r.startedOffset),
                           QVariant(timeText(r.finishedUtc)),
                           QVariant(r.finishedOffset),
                           textValue(r.testFileName),
                           textValue(r.testPath),
                           textValue(r.testSha256),
                           QVariant(r.questionCount),
                           QVariant(r.correctCount),
                           QVariant(r.mark),
                           QVariant(r.maxMark),
                           textValue(r.login),
                           textValue(r.computer),
                           textValue(r.pupilName),
                           textValue(r.programVersion)};
    if (examColumns) {
        values << QVariant(RunEndText(r.end)) << textValue(r.examSettings)
               << textValue(r.orderSeed);
    }
    columns += QStringLiteral(", wrong_list");
    values << textValue(r.wrongList);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(m_db);
    // A statement the server could not prepare (a lock it waited for) fails here with its own
    // reason; executed anyway, it would only report a syntax error.
    if (!q.prepare(QStringLiteral("INSERT INTO results (%1) VALUES (%2) ON CONFLICT DO NOTHING")
                       .arg(columns, marks.join(QStringLiteral(", "))))) {
        fail(q);
        return InsertOutcome::Failed;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        fail(q);
        return InsertOutcome::Failed;
    }
    // 0 rows means the conflict clause met a record that is already stored. Its answers were
    // stored with it in one transaction, so they are not written again.
    const bool inserted = q.numRowsAffected() == 1;
    if (inserted && !r.answers.empty()) {
        QSqlQuery a(m_db);
        if (!a.prepare(examColumns
                           ? QStringLiteral("INSERT INTO answers (result_id, question_number, "
                                            "button, is_right, shown_number, shown_button) "
                                            "VALUES (?, ?, ?, ?, ?, ?)")
                           : QStringLiteral("INSERT INTO answers (result_id, question_number, "
                                            "button, is_right) VALUES (?, ?, ?, ?)"))) {
            fail(a);
            return InsertOutcome::Failed;
        }
        // The statement is prepared once, and each round binds the same positions anew. The count
        // of bound values has to follow the text chosen above: 6 with the exam columns, 4 without.
        for (const JournalAnswer& answer : r.answers) {
            a.bindValue(0, id);
            a.bindValue(1, answer.questionNumber);
            a.bindValue(2, answer.button);
            a.bindValue(3, answer.right);
            if (examColumns) {
                a.bindValue(4, answer.shownNumber);
                a.bindValue(5, answer.shownButton);
            }
            if (!a.exec()) {
                fail(a);
                return InsertOutcome::Failed;
            }
        }
    }
    // A run kept while it went on ends with its record.
    if (m_dialect == Dialect::Sqlite) {
        // In the same transaction as the record, so after a power cut a run is found either in
        // progress or finished, not both. It also runs for a record that was already stored. The
        // server is skipped, as runs in progress are kept on the pupil's computer.
        QSqlQuery open(m_db);
        open.prepare(QStringLiteral("DELETE FROM open_runs WHERE id = ?"));
        open.addBindValue(id);
        if (!open.exec()) {
            fail(open);
            return InsertOutcome::Failed;
        }
    }
    if (queueForServer) {
        // Queued in the record's own transaction: a result that is stored here cannot miss its
        // place in the outbox. A record already stored is queued as well, and one already in the
        // queue stays there once.
        QSqlQuery o(m_db);
        o.prepare(
            QStringLiteral("INSERT INTO outbox (result_id) VALUES (?) ON CONFLICT DO NOTHING"));
        o.addBindValue(id);
        if (!o.exec()) {
            fail(o);
            return InsertOutcome::Failed;
        }
    }
    return inserted ? InsertOutcome::Inserted : InsertOutcome::AlreadyStored;
}

std::optional<std::vector<JournalRecord>> JournalStore::list(const JournalFilter& filter,
                                                             const JournalOrder& order) {
    // Reads in pages that each continue after the last row of the one before, so the database need
    // not count past rows already read. 12000 records take three queries of 5000, 5000 and 2000
    // rows; exactly 5000 take two, the second of them empty.
    constexpr int kPage = 5000;
    std::vector<JournalRecord> rows;
    std::optional<JournalPageKey> after;
    for (;;) {
        auto next = page(filter, after, kPage, order);
        if (!next)
            return std::nullopt;
        // A page that is not full is the last one. The size is taken before the rows are moved
        // out.
        const bool last = static_cast<int>(next->size()) < kPage;
        rows.insert(rows.end(), std::make_move_iterator(next->begin()),
                    std::make_move_iterator(next->end()));
        if (last)
            return rows;
        // rows cannot be empty here, since a full page has just been added. The key must be made
        // for the same sort key the page was read with.
        after = PageKeyAfter(rows.back(), order.key);
    }
}

// Appends one value for every question mark it writes, in the same order, so the caller must bind
// values as they stand and add its own after them. Each term brings at least one value; page()
// relies on that when it takes an empty list to mean that no WHERE was written.
QString JournalStore::where(const JournalFilter& filter, QVariantList& values) const {
    const bool sqlite = m_dialect == Dialect::Sqlite;
    QStringList terms;
    if (!filter.testFileName.isEmpty()) {
        terms << QStringLiteral("test_file_name = ?");
        values << filter.testFileName;
    }
    // The pupil's own date; the finish time alone, a day wider each way (no clock is further
    // from UTC), keeps the index in use.
    const QString localDate =
        sqlite ? QStringLiteral("date(finished_utc, printf('%+d seconds', finished_offset))")
               : QStringLiteral("CAST((finished_utc AT TIME ZONE 'UTC') + "
                                "make_interval(secs => finished_offset) AS date)");
    // Midnight UTC of a day moved by shift days, in the form the dialect stores. For the pupil's
    // day D the bounds are the start of D - 1 and, exclusive, the start of D + 2. They are a
    // coarse net: the exact test is the date term beside them, since a run finished at 22:00 UTC
    // with an offset of 18000 seconds belongs to the next day.
    auto bound = [&](const QDate& day, int shift) {
        const QDateTime t = QDateTime(day.addDays(shift), QTime(0, 0), Qt::UTC);
        values << (sqlite ? QVariant(timeText(t)) : QVariant(t));
    };
    if (filter.from.isValid()) {
        // Two marks, so two values must follow in this order: first the coarse bound in UTC, then
        // the pupil's date.
        terms << QStringLiteral("finished_utc >= ?") << localDate + QStringLiteral(" >= ?");
        bound(filter.from, -1);
        values << (sqlite ? QVariant(filter.from.toString(Qt::ISODate)) : QVariant(filter.from));
    }
    if (filter.to.isValid()) {
        terms << QStringLiteral("finished_utc < ?") << localDate + QStringLiteral(" <= ?");
        bound(filter.to, 2);
        values << (sqlite ? QVariant(filter.to.toString(Qt::ISODate)) : QVariant(filter.to));
    }
    // The sought text is folded in the program and the columns in the database, and both have to
    // fold alike for a match. A text that is empty after trimming sets no condition.
    const QString key = SearchKey(filter.nameText.trimmed());
    if (!key.isEmpty()) {
        const QString fold = sqlite ? QStringLiteral("examora_key(%1)")
                                    : QStringLiteral("translate(lower(%1), 'ё', 'е')");
        // A plain search for a part of the text, and not LIKE, so a percent sign or an underscore
        // typed by the teacher stands for itself.
        const QString find =
            sqlite ? QStringLiteral("instr(%1, ?) > 0") : QStringLiteral("strpos(%1, ?) > 0");
        const QString& sought = key;
        terms << QStringLiteral("(%1 OR %2)")
                     .arg(find.arg(fold.arg(QStringLiteral("pupil_name"))),
                          find.arg(fold.arg(QStringLiteral("login"))));
        values << sought << sought;
    }
    return terms.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

std::optional<std::vector<JournalRecord>>
JournalStore::page(const JournalFilter& filter, const std::optional<JournalPageKey>& after,
                   int limit, const JournalOrder& order) {
    // Filled in the order in which the marks appear in the statement: the filter's values, then
    // the page key's, then the limit.
    QVariantList values;
    QString sql = QStringLiteral("SELECT %1 FROM results").arg(QLatin1String(kSummaryColumns)) +
                  where(filter, values);
    // The same text serves in the comparison with the key and in ORDER BY. If the two ordered by
    // different collations, rows would be skipped or repeated between pages.
    const QString term = orderTerm(order.key, m_dialect, schemaVersion());
    const QString way = order.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    if (after) {
        sql += values.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        // SQLite compares the stored text, so the key's time has to be written in that same form;
        // other keys, and times on the server, are bound as they are.
        const QVariant value = order.key == JournalSortKey::Finished && m_dialect == Dialect::Sqlite
                                   ? QVariant(timeText(after->value.toDateTime()))
                                   : after->value;
        if (m_dialect == Dialect::Postgres && order.key != JournalSortKey::Finished) {
            // A row value, which the server seeks to at once on the order's index (value, id);
            // a range on the value alone walks every row of a value that tens of thousands
            // share, as a computer's name or a mark. (The times' index holds no id.)
            sql += order.descending ? QStringLiteral("(%1, id) < (?, ?)").arg(term)
                                    : QStringLiteral("(%1, id) > (?, ?)").arg(term);
            values << value << after->id;
        } else {
            // SQLite seeks with a row value only on plain columns, not on a collated or
            // computed one: there the range on the value, then ties by id.
            sql += order.descending ? QStringLiteral("%1 <= ? AND (%1 < ? OR id < ?)").arg(term)
                                    : QStringLiteral("%1 >= ? AND (%1 > ? OR id > ?)").arg(term);
            // Example: after the row with mark 4 and id x, going up, the condition reads mark >= 4
            // AND (mark > 4 OR id > x). The first part lets the index skip to mark 4, the second
            // drops the rows of that mark already shown. The value is bound twice and the id once.
            values << value << value << after->id;
        }
    }
    // The id makes the order complete where many rows share a value, and it runs in the same
    // direction as the key, which the comparisons above assume.
    sql += QStringLiteral(" ORDER BY %1 %2, id %2 LIMIT ?").arg(term, way);
    values << limit;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The result is looked at after the values are bound. The test below does not execute a
    // statement that failed to prepare, so fail() still finds the reason prepare left behind.
    const bool prepared = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!prepared || !q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<JournalRecord> rows;
    // The limit must not be negative: turned into an unsigned size it would ask for an impossible
    // amount of memory.
    rows.reserve(static_cast<std::size_t>(limit));
    while (q.next())
        readSummary(q, rows.emplace_back());
    // A lost connection in the middle also ends the loop above. Returned as a short page it would
    // look to list() like the last one, and the rest would be missing without a word.
    if (q.lastError().isValid()) {
        fail(q);
        return std::nullopt;
    }
    return rows;
}

std::optional<qint64> JournalStore::count(const JournalFilter& filter) {
    QVariantList values;
    QSqlQuery q(m_db);
    // where() fills values while the statement's text is being put together, so they are complete
    // by the time the loop below binds them.
    const bool prepared =
        q.prepare(QStringLiteral("SELECT count(*) FROM results") + where(filter, values));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!prepared || !q.exec() || !q.next()) {
        fail(q);
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

std::optional<QStringList> JournalStore::testNames() {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Sorted by the column's own order in the database, not by the Russian order the pages use.
    if (!q.exec(QStringLiteral("SELECT DISTINCT test_file_name FROM results ORDER BY 1"))) {
        fail(q);
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().isValid()) {
        fail(q);
        return std::nullopt;
    }
    return names;
}

std::optional<JournalRecord> JournalStore::details(const QUuid& id) {
    QSqlQuery q(m_db);
    // Asks for the exam columns whatever schemaVersion() says, so it needs a database of schema 3
    // or later.
    const bool prepared = q.prepare(
        QStringLiteral("SELECT %1, wrong_list FROM results WHERE id = ?").arg(RecordColumns(true)));
    q.addBindValue(idText(id));
    if (!prepared || !q.exec()) {
        fail(q);
        return std::nullopt;
    }
    if (!q.next()) {
        // The query worked but found no row. The caller gets nullopt as for a failed query and
        // tells the two apart by the message left in lastFailure().
        fail(QStringLiteral("Запись не найдена: её, видимо, уже удалили"));
        return std::nullopt;
    }
    JournalRecord r;
    r.wrongList = q.value(ReadRecordColumns(q, r, true)).toString();
    QSqlQuery a(m_db);
    const bool answersPrepared = a.prepare(
        QStringLiteral("SELECT question_number, button, is_right, shown_number, shown_button "
                       "FROM answers WHERE result_id = ? ORDER BY question_number"));
    a.addBindValue(idText(id));
    if (!answersPrepared || !a.exec()) {
        fail(a);
        return std::nullopt;
    }
    while (a.next())
        r.answers.push_back({a.value(0).toInt(), a.value(1).toInt(), a.value(2).toBool(),
                             a.value(3).toInt(), a.value(4).toInt()});
    return r;
}

// All ids or none: the first failure rolls back the deletions already made. An id that is not in
// the journal deletes nothing and is no failure, and an empty list merely opens and commits a
// transaction.
bool JournalStore::remove(const std::vector<QUuid>& ids) {
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery answers(m_db), results(m_db);
    if (!answers.prepare(QStringLiteral("DELETE FROM answers WHERE result_id = ?")) ||
        !results.prepare(QStringLiteral("DELETE FROM results WHERE id = ?"))) {
        // Both statements were built on the same connection, and only the one with an error has a
        // reason to tell; when the first has none, it must be the second.
        fail(answers.lastError().isValid() ? answers : results);
        rollback();
        return false;
    }
    for (const QUuid& id : ids) {
        // The answers go before the result they belong to, so that a reference from an answer to
        // its result cannot stand in the way of the deletion.
        answers.addBindValue(idText(id));
        results.addBindValue(idText(id));
        if (!answers.exec() || !results.exec()) {
            fail(answers.lastError().isValid() ? answers : results);
            rollback();
            return false;
        }
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    return true;
}

// Returns records with nothing but the id and the answers filled in. A run without answers does
// not appear, since the join yields no row for it, so the number of records is not the number of
// runs of that test.
std::optional<std::vector<JournalRecord>> JournalStore::versionAnswers(const QString& sha256) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // No ORDER BY: sorted by result, SQLite would walk every answer of the journal; grouped
    // here instead, it walks the results and looks up the answers of those that match.
    const bool prepared =
        q.prepare(QStringLiteral("SELECT a.result_id, a.question_number, a.button, a.is_right"
                                 " FROM results r JOIN answers a ON a.result_id = r.id"
                                 " WHERE r.test_sha256 = ?"));
    q.addBindValue(sha256);
    if (!prepared || !q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<JournalRecord> runs;
    // Maps an id to its position in runs. Positions stay valid while the vector grows, where
    // pointers or references to its elements would not. Rows of one run need not arrive together,
    // and the answers keep the order in which the database gave them.
    QHash<QString, std::size_t> at;
    while (q.next()) {
        const QString id = q.value(0).toString();
        auto found = at.constFind(id);
        if (found == at.constEnd()) {
            found = at.insert(id, runs.size());
            runs.emplace_back().id = QUuid::fromString(id);
        }
        runs[*found].answers.push_back(
            {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toBool()});
    }
    if (q.lastError().isValid()) {
        fail(q);
        return std::nullopt;
    }
    return runs;
}

std::optional<std::vector<QUuid>> JournalStore::outbox(int limit) {
    QSqlQuery q(m_db);
    // Oldest results first, with the id to settle equal times, so repeated calls give the same
    // order. The join leaves out queue entries whose result no longer exists.
    q.prepare(QStringLiteral("SELECT o.result_id FROM outbox o JOIN results r ON r.id = "
                             "o.result_id ORDER BY r.finished_utc, o.result_id LIMIT ?"));
    q.addBindValue(limit);
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<QUuid> ids;
    while (q.next())
        ids.push_back(QUuid::fromString(q.value(0).toString()));
    return ids;
}

// Counts records and server calls together, as both wait for the same connection. -1 stands for a
// failed query and is passed on by JournalSender as an unknown number, so it must not be added to
// anything.
int JournalStore::outboxCount() {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT (SELECT count(*) FROM outbox) + (SELECT count(*) FROM "
                               "server_calls WHERE state = 0)")) ||
        !q.next()) {
        fail(q);
        return -1;
    }
    return q.value(0).toInt();
}

bool JournalStore::dropFromOutbox(const QUuid& id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM outbox WHERE result_id = ?"));
    q.addBindValue(idText(id));
    // Deleting an entry that is already gone succeeds too, so a repeated call is harmless.
    return q.exec() || fail(q);
}

bool JournalStore::keepOpenRun(const JournalRecord& record, qint64 usedMs, qint64 serverTest,
                               bool markAsked) {
    QSqlQuery q(m_db);
    // One row per run: the first call inserts it, later ones replace the time and the text whole.
    // The single statement is its own transaction, so a reader finds either the former state or
    // the new one.
    q.prepare(QStringLiteral("INSERT INTO open_runs (id, used_ms, record) VALUES (?, ?, ?) "
                             "ON CONFLICT (id) DO UPDATE SET used_ms = excluded.used_ms, "
                             "record = excluded.record"));
    q.addBindValue(idText(record.id));
    q.addBindValue(usedMs);
    q.addBindValue(openRunText({record, usedMs, serverTest, markAsked}));
    return q.exec() || fail(q);
}

// A failed query gives nullopt, while no runs, or none that can be read, give an empty list. The
// caller has to keep the two apart.
std::optional<std::vector<OpenRun>> JournalStore::openRuns() {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT used_ms, record FROM open_runs ORDER BY id"))) {
        fail(q);
        return std::nullopt;
    }
    std::vector<OpenRun> runs;
    while (q.next()) {
        // A row this program cannot read is no run it could go on with.
        if (auto run = openRunFrom(q.value(1).toString(), q.value(0).toLongLong()))
            runs.push_back(std::move(*run));
    }
    return runs;
}

// For a run that is given up without a record: one that ends with a record is removed by
// insertRows, in the transaction that stores it.
bool JournalStore::dropOpenRun(const QUuid& id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM open_runs WHERE id = ?"));
    q.addBindValue(idText(id));
    return q.exec() || fail(q);
}

namespace {
// The server's own refusal (raised by the function, rights, bad data) stays refused however
// often it is sent; anything else may be the connection.
CallOutcome callFailure(const QSqlError& e, QString* reply) {
    // The functions' refusals are Russian already: without libpq's frame around them, nor the
    // server's English CONTEXT lines.
    static const QRegularExpression decoration(
        QStringLiteral("^(ERROR|FATAL):\\s*|\\s*CONTEXT:.*$|\\s*\\([0-9A-Z]{5}\\)$"));
    *reply = describe(e).remove(decoration);
    // The class decides. 42501, a missing right, begins with 42 and is Refused, and JournalSender
    // settles such a call for good. 57014, a statement cut off by its time limit, or an empty
    // state after a broken connection matches nothing here and is Lost, so the call stays in the
    // queue and is made again.
    const QString state = e.nativeErrorCode();
    for (const char* kind : {"P0", "42", "22", "23"})
        if (state.startsWith(QLatin1String(kind)))
            return CallOutcome::Refused;
    return CallOutcome::Lost;
}
} // namespace

// Returns the new row's number, by which call, settleCall and markShown find it again, or 0 on
// failure. The state, the reply and the shown mark are not named in the statement and come from
// the table's defaults.
qint64 JournalStore::queueCall(const QString& function, const QJsonArray& arguments,
                               const QString& label) {
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("INSERT INTO server_calls (function, arguments, label) VALUES (?, ?, ?)"));
    q.addBindValue(function);
    // The compact form is part of the contract: callsFor compares the beginning of this text
    // character by character, so a blank or an indent added here would keep it from finding calls.
    q.addBindValue(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
    q.addBindValue(textValue(label));
    if (!q.exec()) {
        fail(q);
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

namespace {
ServerCall readCall(const QSqlQuery& q) {
    ServerCall c;
    c.seq = q.value(0).toLongLong();
    c.function = q.value(1).toString();
    c.arguments = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).array();
    // The state is stored as the enumeration's number, written by settleCall. The numbers
    // therefore live on in existing journals, and the queries use 0 for a call still waiting: the
    // enumerators must not be renumbered.
    c.state = static_cast<ServerCall::State>(q.value(3).toInt());
    c.reply = q.value(4).toString();
    c.label = q.value(5).toString();
    return c;
}

// The columns readCall reads, in its order.
constexpr char kSelectCalls[] =
    "SELECT seq, function, arguments, state, reply, label FROM server_calls ";

// Every call a prepared query over kSelectCalls finds; nothing where the query fails.
std::optional<std::vector<ServerCall>> readCalls(QSqlQuery& q) {
    // Being outside the class this cannot note the error; it stays in q, which each caller passes
    // to fail() when nothing comes back.
    if (!q.exec())
        return std::nullopt;
    std::vector<ServerCall> calls;
    while (q.next())
        calls.push_back(readCall(q));
    return calls;
}
} // namespace

std::optional<std::vector<ServerCall>> JournalStore::waitingCalls(int limit) {
    QSqlQuery q(m_db);
    // seq grows with each call queued, so this is the order in which the calls were made, and
    // JournalSender sends them in just this order.
    q.prepare(QLatin1String(kSelectCalls) + QStringLiteral("WHERE state = 0 ORDER BY seq LIMIT ?"));
    q.addBindValue(limit);
    auto calls = readCalls(q);
    if (!calls)
        fail(q);
    return calls;
}

std::optional<ServerCall> JournalStore::call(qint64 seq) {
    QSqlQuery q(m_db);
    q.prepare(QLatin1String(kSelectCalls) + QStringLiteral("WHERE seq = ?"));
    q.addBindValue(seq);
    if (!q.exec() || !q.next()) {
        // next() is false both for an error and for a number that is not there. A database error
        // tells its own text, a missing row gets a text of ours; both come back as nullopt.
        fail(q.lastError().isValid() ? describe(q.lastError()) : QStringLiteral("нет вызова"));
        return std::nullopt;
    }
    return readCall(q);
}

// A state other than 0 takes the call out of waitingCalls and outboxCount and, until it is marked
// as shown, puts it into unshownReplies. The arguments stay in the row, so callsFor still finds
// it.
bool JournalStore::settleCall(qint64 seq, ServerCall::State state, const QString& reply) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE server_calls SET state = ?, reply = ? WHERE seq = ?"));
    q.addBindValue(static_cast<int>(state));
    q.addBindValue(textValue(reply));
    q.addBindValue(seq);
    return q.exec() || fail(q);
}

std::optional<std::vector<ServerCall>> JournalStore::unshownReplies(const QString& function) {
    QSqlQuery q(m_db);
    // Calls that were answered or refused but not yet shown. markShown takes a reply off this
    // list, so one that was not shown before the program ended turns up again at the next start.
    q.prepare(QLatin1String(kSelectCalls) +
              QStringLiteral("WHERE function = ? AND state <> 0 AND shown = 0 ORDER BY seq"));
    q.addBindValue(function);
    auto calls = readCalls(q);
    if (!calls)
        fail(q);
    return calls;
}

std::optional<std::vector<ServerCall>> JournalStore::callsFor(const QString& function,
                                                              const QString& firstArgument) {
    QSqlQuery q(m_db);
    // The arguments are our own compact JSON: the first one opens the text.
    q.prepare(QLatin1String(kSelectCalls) +
              QStringLiteral("WHERE function = ? AND substr(arguments, 1, ?) = ? ORDER BY seq"));
    // For the first argument ab the list is written as ["ab"], loses its closing bracket and gains
    // a comma: ["ab", with 6 characters. The closing quote keeps abc from matching, and the comma
    // means that the call must have at least a second argument. Building it through QJsonDocument
    // gives the same escapes as queueCall.
    const QString opening =
        QString::fromUtf8(QJsonDocument(QJsonArray{firstArgument}).toJson(QJsonDocument::Compact))
            .chopped(1) +
        QLatin1Char(',');
    q.addBindValue(function);
    q.addBindValue(opening.size());
    q.addBindValue(opening);
    auto calls = readCalls(q);
    if (!calls)
        fail(q);
    return calls;
}

bool JournalStore::markShown(qint64 seq) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE server_calls SET shown = 1 WHERE seq = ?"));
    q.addBindValue(seq);
    // A number that is not in the table changes no row and still counts as success.
    return q.exec() || fail(q);
}

CallOutcome JournalStore::makeCall(const ServerCall& call, QString* reply) {
    // The name goes into the statement text, so only our own functions' form passes.
    static const QRegularExpression ours(QStringLiteral("^examora\\.[a-z_]+$"));
    // Refused and not Lost, although nothing was sent: a Lost call would be tried again without
    // end and hold up the ones behind it, since the sender works in order.
    if (!ours.match(call.function).hasMatch()) {
        *reply = QStringLiteral("недопустимое имя функции «%1»").arg(call.function);
        return CallOutcome::Refused;
    }
    // Prepared once per function on this connection: a call is then one round trip.
    auto& prepared =
        m_calls[call.function + QLatin1Char('/') + QString::number(call.arguments.size())];
    // The key holds the number of arguments beside the name, because the statement has one mark
    // for each: the same function called with 2 and with 3 arguments needs two statements. The
    // entries belong to this connection and go with it.
    if (!prepared) {
        QStringList marks;
        for (qsizetype i = 0; i < call.arguments.size(); ++i)
            marks << QStringLiteral("?");
        prepared = std::make_unique<QSqlQuery>(m_db);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(QStringLiteral("SELECT * FROM %1(%2)")
                                   .arg(call.function, marks.join(QStringLiteral(", "))))) {
            // The error is copied before the reset destroys the query that holds it. The reset
            // leaves an empty entry in the map, so the next call of this function prepares it
            // afresh instead of executing a statement that was never prepared.
            const QSqlError e = prepared->lastError();
            prepared.reset();
            return callFailure(e, reply);
        }
    }
    QSqlQuery& q = *prepared;
    for (const QJsonValue v : call.arguments) {
        // JSON keeps numbers as doubles; the functions take integers.
        if (v.isDouble() && v.toDouble() == double(v.toInteger()))
            q.addBindValue(v.toInteger());
        else
            q.addBindValue(v.toVariant());
    }
    if (!q.exec())
        return callFailure(q.lastError(), reply);
    QJsonArray rows;
    while (q.next()) {
        // Each row becomes an object keyed by the column names, and the reply is the array of
        // them: one row with a column id of 5 gives [{"id":5}], and a function that returns no
        // rows gives []. Columns need distinct names, as a second one would replace the first.
        QJsonObject row;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), QJsonValue::fromVariant(q.value(i)));
        rows.append(row);
    }
    // Rows come one at a time and the commit only after them: a failure after a row means the
    // call did not happen.
    if (q.lastError().isValid())
        return callFailure(q.lastError(), reply);
    // Gives up the result but keeps the statement prepared, ready for the next call with the same
    // key.
    q.finish();
    *reply = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    return CallOutcome::Answered;
}

// A setting of SQLite, and of this connection alone. In WAL mode NORMAL does not sync the log at
// each commit: a power cut can lose the last commits but does not damage the file. FULL makes each
// commit wait for the disk, as a connection that stores the only copy of something needs.
void JournalStore::setWaitForDisk(bool wait) {
    QSqlQuery q(m_db);
    q.exec(wait ? QStringLiteral("PRAGMA synchronous = FULL")
                : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

// Makes SQLite report a full disk once the file would grow past this many pages, so the way
// through kSqliteFull can be tried without filling a disk. The limit holds for this connection and
// cannot be set below the file's present size.
void JournalStore::limitPagesForTest(int pages) {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

} // namespace examora
