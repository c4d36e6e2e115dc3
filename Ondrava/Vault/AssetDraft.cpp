/*
 * Turns a chat message with a detected secret into a draft asset and holds it until an editor
 * takes it.
 */
#include "AssetDraft.h"

#include "AppLanguage.h"
#include "AssetService.h"

#include <QRegularExpression>

AssetDraft AssetDraft::fromMessage(const QString &text, const SecretScrubber::Hit &hit)
{
    AssetDraft draft;
    if (const AssetService *service = AssetService::match(text, hit.start, hit.start + hit.length)) {
        draft.title = currentLanguage() == QLatin1String("en") ? service->en : service->zh;
        draft.serviceId = service->id;
    }
    // Static, so the pattern is compiled once. The host needs at least one dot, and captured(0) is
    // empty when nothing matches, which leaves the login empty.
    static const QRegularExpression email(QStringLiteral("[\\w.+-]+@[\\w-]+(\\.[\\w-]+)+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    draft.login = email.match(text).captured(0);
    draft.secret = hit.secret;
    draft.secretType = hit.type;
    return draft;
}

void AssetDraftSlot::set(AssetDraft draft)
{
    m_draft = std::move(draft);
    emit changed();
}

std::optional<AssetDraft> AssetDraftSlot::take()
{
    // The slot is emptied before the signal, so a handler that asks isWaiting() already gets
    // false. Taking from an empty slot emits nothing.
    auto out = std::exchange(m_draft, std::nullopt);
    if (out)
        emit changed();
    return out;
}
