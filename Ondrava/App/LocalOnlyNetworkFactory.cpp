/*
 * Answers the requests made through a network manager: local files, built-in resources and data
 * URLs go on to Qt's own handling, and the rest get a reply that fails without opening a
 * connection. The check sits in createRequest, which get, post and the manager's other request
 * calls go through.
 */
#include "LocalOnlyNetworkFactory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

// Fails at once, as a reply the server refused would.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        QNetworkReply::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The address goes into the message without its user name and password.
        setError(ContentAccessDenied, QStringLiteral("the interface loads nothing from the network: %1")
                                          .arg(request.url().toDisplayString(QUrl::RemoveUserInfo)));
        setFinished(true);
        // Its owner connects to it after this returns.
        QTimer::singleShot(0, this, [this] {
            // The error goes out before finished, the order in which Qt's own replies report a
            // failure.
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class LocalOnlyNetwork final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        if (LocalOnlyNetworkFactory::allows(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, data);
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

QNetworkAccessManager *LocalOnlyNetworkFactory::create(QObject *parent)
{
    return new LocalOnlyNetwork(parent);
}

bool LocalOnlyNetworkFactory::allows(const QUrl &url)
{
    const QString scheme = url.scheme();
    // A URL without a scheme is refused too: "logo.png" has an empty one and matches none of the
    // three.
    return url.isLocalFile() || scheme == u"qrc" || scheme == u"data";
}
