// SPDX-License-Identifier: GPL-3.0-or-later
#include "pgserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace examora::test {
namespace {

// The closing slash matters, as tool names are appended directly. run() also uses this prefix to
// tell which programs must not run as root.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Binds to port 0 so that the system picks a free port, then reads back which one it was. The port
// is released again on return and may be taken by another program before the server starts, which
// is why start() tries several times. Gives 0 on failure.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool asRoot() {
    return ::geteuid() == 0;
}

} // namespace

// The server has to be down before m_dir, destroyed after this body, removes its folder. After the
// test main's own stop() this does nothing.
PgServer::~PgServer() {
    stop();
}

// Takes the program first and its arguments after it, and waits for its end. On false m_error
// holds the reason; success leaves an older m_error as it was. The output is handed over even when
// the command fails, but not when it cannot start.
bool PgServer::run(const QStringList& command, QString* output) {
    QStringList args = command;
    QString program = args.takeFirst();
    // psql is only a client and may stay root. As root, "initdb -D X" becomes "runuser -u postgres
    // -- initdb -D X".
    if (asRoot() && program.startsWith(kBin) && !program.endsWith(QLatin1String("psql"))) {
        // The server and its tools refuse to run as root.
        args.prepend(program);
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
               args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    // Error text comes in the same stream, so m_error can show it; it also means that warnings end
    // up in a caller's output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        m_error = program + QStringLiteral(": не запускается");
        return false;
    }
    p.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = command.join(QLatin1Char(' ')) + QStringLiteral(":\n") + out;
        return false;
    }
    return true;
}

// The set-up is tried once per program: after a failure later calls return false at once instead
// of repeating initdb for each test. A server that was set up and then stopped is started again on
// the same data.
bool PgServer::ensureStarted() {
    if (m_started)
        return m_running || start();
    if (m_tried)
        return false;
    m_tried = true;
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed (scripts/install-deps)");
        return false;
    }
    // Checked before anything is made, since the later look-ups of this user rely on its being
    // there.
    if (asRoot() && ::getpwnam("postgres") == nullptr) {
        m_error = QStringLiteral("no \"postgres\" user to run the server as");
        return false;
    }
    m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/examora-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (asRoot()) {
        const passwd* pw = ::getpwnam("postgres");
        // QTemporaryDir gives access to its owner alone, so the server's user could not enter the
        // folder otherwise.
        if (::chown(QFile::encodeName(m_dir->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the folder to postgres");
            return false;
        }
    }
    // A folder within the temporary one: the log and the socket lie beside the data, not in it.
    m_data = m_dir->filePath(QStringLiteral("data"));
    // Nothing here needs to survive a crash, so the flush to disk is skipped. The two auth options
    // hold only until pg_hba.conf is replaced below.
    if (!run({kBin + QStringLiteral("initdb"), QStringLiteral("-D"), m_data, QStringLiteral("-U"),
              Admin(), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync"),
              QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256")}))
        return false;
    // The admin comes in without a password; every other role must bring one.
    const QString hba = QStringLiteral("local all all trust\n"
                                       "host all %1 127.0.0.1/32 trust\n"
                                       "host all all 127.0.0.1/32 scram-sha-256\n")
                            .arg(Admin());
    // TLS as a school's server offers it, with a certificate of its own; clients prefer it.
    const QString key = m_data + QStringLiteral("/server.key");
    const QString certificate = m_data + QStringLiteral("/server.crt");
    // The key is left without a passphrase (-nodes), as nobody is there to type one when the
    // server starts.
    if (!run({QStringLiteral("openssl"), QStringLiteral("req"), QStringLiteral("-x509"),
              QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
              QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
              QStringLiteral("-out"), certificate}))
        return false;
    // PostgreSQL refuses to start with a key that others can read.
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    if (asRoot()) {
        const passwd* pw = ::getpwnam("postgres");
        // run() leaves openssl as root, so both files belong to root until handed over.
        for (const QString& file : {key, certificate})
            if (::chown(QFile::encodeName(file).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand the certificate to postgres");
                return false;
            }
    }
    const QString conf = QStringLiteral("\nlisten_addresses = '127.0.0.1'\n"
                                        "unix_socket_directories = '%1'\n"
                                        "ssl = on\n"
                                        "max_connections = 120\n"
                                        "fsync = off\nsynchronous_commit = off\n"
                                        "full_page_writes = off\n")
                             .arg(m_dir->path());
    // initdb has already made both files, so writing into them as root keeps postgres their owner.
    auto writeAs = [&](const QString& name, const QString& text, bool append) {
        const QString path = m_data + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(text.toUtf8());
        return true;
    };
    // pg_hba.conf is replaced because the first matching line decides, and initdb's lines would
    // come first. postgresql.conf is appended to, because there the last value of a setting wins.
    if (!writeAs(QStringLiteral("pg_hba.conf"), hba, false) ||
        !writeAs(QStringLiteral("postgresql.conf"), conf, true)) {
        m_error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    m_started = start();
    if (m_started) {
        // Should this program die before its end, the server and its folder go with it.
        const QString stop = (asRoot() ? QStringLiteral("runuser -u postgres -- ") : QString()) +
                             kBin + QStringLiteral("pg_ctl -D '%1' -m fast -w stop").arg(m_data);
        // The shell looks once a second whether this process still exists. After an ordinary end
        // it finds the server already stopped, and its complaint goes to /dev/null.
        QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; %2 >/dev/null 2>&1; "
                            "rm -rf '%3'")
                 .arg(QCoreApplication::applicationPid())
                 .arg(stop, m_dir->path())});
    }
    return m_started;
}

// Needs the folder and data that ensureStarted() makes.
bool PgServer::start() {
    // The port is chosen afresh at each start only the first time: clients keep their settings.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A restart tries the old port first and takes a new one only if that fails: with 40123 in
        // m_port, attempt 0 uses 40123 and attempt 1 asks freePort(). Settings handed out before
        // such a change no longer reach the server.
        if (m_port == 0 || attempt > 0)
            m_port = freePort();
        // With -w, pg_ctl returns once the server is ready or 60 s have passed. With -l the server
        // writes to a file and not into the pipe that run() reads.
        if (run({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), m_data,
                 QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")),
                 QStringLiteral("-o"), QStringLiteral("-p %1").arg(m_port), QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")})) {
            m_running = true;
            return true;
        }
    }
    return false;
}

// A server that is not running counts as stopped. The fast mode disconnects clients instead of
// waiting for them. If pg_ctl fails, m_running stays true, so stop() can be called again.
bool PgServer::stop() {
    if (!m_running)
        return true;
    m_running =
        !run({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    return !m_running;
}

qint64 PgServer::postmasterPid() const {
    if (!m_running)
        return 0;
    QFile file(m_data + QStringLiteral("/postmaster.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The first line of postmaster.pid is the process number.
    return file.readLine().trimmed().toLongLong();
}

// ON_ERROR_STOP makes a script fail at its first error; without it psql would go on and exit with
// 0, which run() takes for success. -X keeps the user's own psqlrc out, and -q -A -t leave bare
// values to compare. The address matches the admin's trust line, so no password is asked for.
bool PgServer::psql(const QString& database, const QStringList& arguments, QString* output) {
    return run(QStringList{kBin + QStringLiteral("psql"), QStringLiteral("-X"),
                           QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                           QString::number(m_port), QStringLiteral("-U"), Admin(),
                           QStringLiteral("-d"), database} +
                   arguments,
               output);
}

} // namespace examora::test
