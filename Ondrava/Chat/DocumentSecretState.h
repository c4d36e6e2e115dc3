#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class CardActions;
class OwnerAuthenticator;

// The full number and the image names of a stored document.
struct DocumentSecret
{
    QString number;
    QStringList images;
};

// Where a document card's secrets come from: the owner check and the document behind the card.
class DocumentSecretSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the chat screen's model")

public:
    using Loader = std::function<std::optional<DocumentSecret>(qint64 documentId)>;
    using Share = std::function<void(const QList<QUrl> &files)>;

    // `authenticator` null: nobody is asked, so no secret is shown.
    DocumentSecretSource(Loader load, OwnerAuthenticator *authenticator = nullptr, QObject *parent = nullptr);

    std::optional<DocumentSecret> load(qint64 documentId) const { return m_load ? m_load(documentId) : std::nullopt; }
    OwnerAuthenticator &authenticator() const;
    // Hands share copies of photos to the desktop; by default their folder opens in the file manager.
    void share(const QList<QUrl> &files) const;
    void setShare(Share share) { m_share = std::move(share); }

    // The number and the images on this device of the stored document, as the card actions read
    // them; none when it is gone or there are no card actions.
    static Loader cardLoader(std::shared_ptr<CardActions> actions);

private:
    Loader m_load;
    OwnerAuthenticator *m_authenticator;
    Share m_share;
};

// What one document card has revealed. It lives with the card's view, so a rebuilt card starts
// hidden again; nothing here is written anywhere.
class DocumentSecretState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariant documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    Q_PROPERTY(QString number READ number NOTIFY changed)
    Q_PROPERTY(QStringList images READ images NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)

public:
    explicit DocumentSecretState(QObject *parent = nullptr);

    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    QVariant documentId() const { return m_documentId; }
    void setDocumentId(const QVariant &id);
    bool revealed() const { return m_secret.has_value(); }
    QString number() const { return m_secret ? m_secret->number : QString(); }
    QStringList images() const { return m_secret ? m_secret->images : QStringList(); }
    bool copied() const { return m_copied; }

    // Asks the owner with `reason`, then loads the document; `revealedNow` follows a success.
    Q_INVOKABLE void reveal(const QString &reason);
    // Copies the number as a concealed text that clears itself after 60 s.
    Q_INVOKABLE bool copyNumber();
    // Hands share copies of the photos, named after `title`, to the desktop; false when none is left.
    Q_INVOKABLE bool shareImages(const QString &title);
    Q_INVOKABLE void hide();

signals:
    void sourceChanged();
    void documentIdChanged();
    void changed();
    void revealedNow();

private:
    DocumentSecretSource *m_source = nullptr;
    QVariant m_documentId;
    std::optional<DocumentSecret> m_secret;
    bool m_copied = false;
};
