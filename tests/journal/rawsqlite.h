// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sampledata.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace examora::test {

// A plain connection of its own, to look at a journal file from outside the program.
class RawSqlite {
  public:
    enum class Access { ReadWrite, ReadOnly };

    explicit RawSqlite(const QString& path, Access access = Access::ReadWrite) {
        // Qt replaces a connection when its name is used again, so each object needs a name of its
        // own.
        static int made = 0;
        m_name = QStringLiteral("raw%1").arg(++made);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        // Has to come before open() to take effect. A read-only look neither changes the file nor
        // creates a missing one.
        if (access == Access::ReadOnly)
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A failed open shows only later, as false from exec() and an invalid value.
        m_db.open();
    }
    ~RawSqlite() {
        m_db.close();
        // removeDatabase() wants no QSqlDatabase still holding the connection, so the member lets
        // go first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy's destructor would remove the connection under the other object.
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // The first column of the first row; invalid both on an error and when there is no row.
    QVariant value(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }
    // The text indexes' definitions, each with its collation.
    QStringList textIndexes() {
        // An index that does not exist adds an empty string, so the list keeps its length.
        QStringList sql;
        for (const auto& [index, column] : kTextIndexes)
            sql << value(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'")
                             .arg(QLatin1String(index)))
                       .toString();
        return sql;
    }

  private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace examora::test
