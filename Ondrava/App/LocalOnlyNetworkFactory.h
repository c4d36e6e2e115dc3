#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QUrl;

// The window's QML reads its own files and resources only. A text shown as rich text (a note's
// title, a contact's name, a merchant on a statement) may name an image on the network, and
// fetching it would tell whoever wrote it when, and from which address, the user looked.
class LocalOnlyNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Whether the interface may load what `url` names.
    static bool allows(const QUrl &url);
};
