#include "ServerUrl.h"

#include <QUrl>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// The text is never quoted back in an error: it may hold the password.
std::optional<ServerUrl> ServerUrl::parse(const QString &text, QString *error)
{
    const QString form = QStringLiteral("postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME");
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "postgresql" && url.scheme() != "postgres")) {
        fail(error, "not a server address of the form " + form);
        return std::nullopt;
    }
    ServerUrl server;
    server.user = url.userName(QUrl::FullyDecoded);
    server.password = url.password(QUrl::FullyDecoded);
    server.host = url.host(QUrl::FullyDecoded);
    server.port = url.port(5432);
    server.database = url.path(QUrl::FullyDecoded).mid(1);
    if (server.user.isEmpty() || server.host.isEmpty() || server.database.isEmpty() ||
        server.database.contains('/') || url.hasQuery() || url.hasFragment()) {
        fail(error, "a server address needs a user, a host and a database name: " + form);
        return std::nullopt;
    }
    if (server.port < 1 || server.port > 65535) {
        fail(error, "the server's port must be 1 to 65535");
        return std::nullopt;
    }
    return server;
}

QString ServerUrl::shown() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user, QUrl::DecodedMode);
    url.setHost(host, QUrl::DecodedMode);
    url.setPort(port);
    url.setPath('/' + database, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}
