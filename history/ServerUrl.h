#pragma once

#include <QString>

#include <optional>

// Where the shared history server is: postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME.
// The password, when one is typed, is used to connect and nothing else: shown() leaves it
// out, and nothing stores it.
struct ServerUrl {
    QString user, password, host, database;
    int port = 5432;

    // The URL read, or nothing with the reason in `error`.
    static std::optional<ServerUrl> parse(const QString &text, QString *error);
    // "postgresql://tester@db.example:5432/history": safe to print, log and remember.
    QString shown() const;
};
