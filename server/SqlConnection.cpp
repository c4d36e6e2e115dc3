#include "SqlConnection.h"

#include "PostgresConnection.h"
#include "SqliteConnection.h"

bool SqlConnection::isPostgresUrl(const QString &url)
{
    return url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &url, QString *error)
{
    if (isPostgresUrl(url))
        return PostgresConnection::open(url, error);
    return SqliteConnection::open(url, error);
}
