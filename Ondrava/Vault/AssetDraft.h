#pragma once

#include "AssetModels.h"
#include "AssetSecrets.h"

#include <QObject>

#include <optional>

// A new asset prepared from a chat message that held a secret; the asset editor fills itself
// from it. It holds the secret in clear only until the editor takes it.
struct AssetDraft
{
    QString title;
    QString login;
    QString secret;
    AssetFieldType secretType = AssetFieldType::password;
    std::optional<QString> serviceId;

    // The service is recognised by the catalogue's own rule (whole words, the longest name),
    // outside the secret itself, so a secret's letters never name a service.
    static AssetDraft fromMessage(const QString &text, const SecretScrubber::Hit &hit);
    bool operator==(const AssetDraft &) const = default;
};

// The container's one waiting draft; a newer draft replaces an older one never opened.
class AssetDraftSlot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY changed)

public:
    using QObject::QObject;
    bool isWaiting() const { return m_draft.has_value(); }
    void set(AssetDraft draft);
    // The draft, and the slot is empty again.
    std::optional<AssetDraft> take();

signals:
    void changed();

private:
    std::optional<AssetDraft> m_draft;
};
