#pragma once

#include "AssetModels.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Proposes links from an account to the mailbox it depends on, and keeps the user's
// refusals in the account's `ext`. Pure functions; any thread.
namespace EmailLinkDetector {

struct Suggestion
{
    Asset target;
    QString address;
    QString fieldLabel;
    AssetRelationType type = AssetRelationType::loginEmail;
    bool operator==(const Suggestion &) const = default;
};

struct Mailbox
{
    Asset asset;
    QString address;
};

struct EmailField
{
    AssetField field;
    QString address;
};

QString normalized(const QString &value);
QList<EmailField> emailFields(const Asset &asset);
QList<Mailbox> mailboxes(const QList<Asset> &assets, std::optional<qint64> leaveOut);
bool looksLikeEmail(AssetFieldType type, const QString &label, const QString &value);
QList<Mailbox> matches(const QString &query, const QList<Mailbox> &mailboxes, int limit);
AssetRelationType relationType(const QString &label);
std::optional<int> matchStrength(const Asset &candidate, const QString &address);
bool isKnownProviderDomain(const QString &domain);
QList<Suggestion> suggestions(const Asset &asset, const QList<Asset> &assets, const QList<AssetRelation> &relations);
QSet<QString> refusedTargets(const QString &ext);
QString addingRefusals(const QStringList &targets, const QString &ext);

} // namespace EmailLinkDetector
