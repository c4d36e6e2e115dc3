#include "DocumentSecretState.h"

#include "CardActions.h"
#include "LocalImage.h"
#include "OwnerAuthenticator.h"
#include "PlatformShims.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace {
// How long a copied number stays on the clipboard.
constexpr double kClipboardSeconds = 60;
} // namespace

DocumentSecretSource::DocumentSecretSource(Loader load, OwnerAuthenticator *authenticator, QObject *parent)
    : QObject(parent)
    , m_load(std::move(load))
    , m_authenticator(authenticator)
{
}

OwnerAuthenticator &DocumentSecretSource::authenticator() const
{
    if (m_authenticator)
        return *m_authenticator;
    static UnavailableOwnerAuthenticator nobody{QString()};
    return nobody;
}

void DocumentSecretSource::share(const QList<QUrl> &files) const
{
    if (m_share) {
        m_share(files);
        return;
    }
    // This desktop has no share picker: the folder of the copies opens, ready to drag from.
    if (!files.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(files.constFirst().toLocalFile()).absolutePath()));
}

DocumentSecretSource::Loader DocumentSecretSource::cardLoader(std::shared_ptr<CardActions> actions)
{
    return [actions = std::move(actions)](qint64 id) -> std::optional<DocumentSecret> {
        if (!actions || id == 0)
            return std::nullopt;
        chatcard::ChatCard card;
        card.type = QStringLiteral("document");
        card.id = id;
        const auto secret = actions->documentSecret(card);
        if (!secret)
            return std::nullopt;
        return DocumentSecret{secret->first, secret->second};
    };
}

DocumentSecretState::DocumentSecretState(QObject *parent)
    : QObject(parent)
{
}

void DocumentSecretState::setSource(QObject *source)
{
    auto *typed = qobject_cast<DocumentSecretSource *>(source);
    if (typed == m_source)
        return;
    m_source = typed;
    hide();
    emit sourceChanged();
}

void DocumentSecretState::setDocumentId(const QVariant &id)
{
    if (id == m_documentId)
        return;
    m_documentId = id;
    // Another document: whatever was shown belonged to the one before.
    hide();
    emit documentIdChanged();
}

void DocumentSecretState::reveal(const QString &reason)
{
    if (!m_source || m_documentId.isNull() || !m_documentId.isValid())
        return;
    const qint64 id = m_documentId.toLongLong();
    QPointer<DocumentSecretSource> source = m_source;
    m_source->authenticator().authenticateOwner(reason, this, [this, source, id](bool authenticated) {
        // The card may show another document by now.
        if (!authenticated || !source || source != m_source || m_documentId.toLongLong() != id)
            return;
        const auto secret = source->load(id);
        if (!secret)
            return;
        m_secret = secret;
        emit changed();
        emit revealedNow();
    });
}

bool DocumentSecretState::copyNumber()
{
    if (!m_secret || m_secret->number.isEmpty())
        return false;
    copyConcealed(m_secret->number, kClipboardSeconds);
    if (!m_copied) {
        m_copied = true;
        emit changed();
    }
    return true;
}

bool DocumentSecretState::shareImages(const QString &title)
{
    if (!m_secret || !m_source)
        return false;
    const QList<QUrl> files = LocalImage::shareURLs(m_secret->images, title);
    if (files.isEmpty())
        return false;
    m_source->share(files);
    return true;
}

void DocumentSecretState::hide()
{
    if (!m_secret && !m_copied)
        return;
    m_secret.reset();
    m_copied = false;
    emit changed();
}
