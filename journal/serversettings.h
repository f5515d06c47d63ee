// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace examora {

// Where the class journal's server is. There is deliberately no password: libpq finds it in
// ~/.pgpass (or PGPASSFILE), or the service entry of pg_service.conf names everything.
struct ServerSettings {
    QString service; // a pg_service.conf entry; when set, it may replace the fields below
    QString host;
    int port = 5432;
    QString database;
    QString user;
    int connectTimeoutSeconds = 5;

    bool isEmpty() const { return service.isEmpty() && host.isEmpty() && database.isEmpty(); }
    friend bool operator==(const ServerSettings&, const ServerSettings&) = default;
};

} // namespace examora
