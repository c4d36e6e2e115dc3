#include "ServerDatabase.h"

#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

std::optional<QSqlDatabase> openServerDatabase(const QString &url, bool postgres, const QString &connection,
                                               QString *error)
{
    QSqlDatabase db;
    if (postgres) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            *error = QStringLiteral("the PostgreSQL driver of Qt SQL (libqt6sql6-psql) is not installed");
            return std::nullopt;
        }
        const QUrl address(url);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(address.host());
        if (address.port() > 0)
            db.setPort(address.port());
        db.setUserName(address.userName());
        db.setPassword(address.password());
        db.setDatabaseName(address.path().mid(1));
        // A socket folder given as ?host=/path (libpq's own form).
        const QString socketDir = QUrlQuery(address).queryItemValue(QStringLiteral("host"));
        if (!socketDir.isEmpty())
            db.setHostName(socketDir);
    } else {
        QDir().mkpath(QFileInfo(url).absolutePath());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(url);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open()) {
        *error = db.lastError().text();
        return std::nullopt;
    }
    if (!postgres) {
        // The relay's writer commits often: waits for its lock are short steps, not SQLite's own.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData()))
                SqliteConnection::waitBrieflyOnLocks(connection);
        }
        // With WAL, NORMAL loses no committed data on a crash of the server, only possibly the
        // last commits on a power loss, and spares a flush per commit.
        QSqlQuery pragma(db);
        // Pages are read through a mapping rather than a read call each, which a listing
        // after another connection's commit would otherwise repeat for every page.
        // The server's checkpointer copies the log back: one run inside an account's commit
        // would wait for the relay's uploads to reach the disk before the answer.
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
            || !pragma.exec(QStringLiteral("PRAGMA mmap_size=268435456"))
            || !pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"))) {
            *error = pragma.lastError().text();
            return std::nullopt;
        }
    }
    return db;
}

bool isDiskFull(const QSqlError &error, bool postgres)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.text();
    return (postgres ? code == QLatin1String("53100") : code == QLatin1String("13"))
        || text.contains(QLatin1String("disk is full")) || text.contains(QLatin1String("No space left"));
}
