#pragma once

#include "AssetModels.h"
#include "VaultDeps.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "SecretFieldList.h"
#include "VaultPrompt.h"

// One asset with its fields, relations both ways, what falls with it and its warnings.
// Rebuilt from the store on every save; it keeps no copy beyond the current render.
class AssetDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(qint64 assetId READ assetId CONSTANT)
    // The stored title, or "未命名" when it is empty.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString storedTitle READ storedTitle NOTIFY changed)
    Q_PROPERTY(QString login READ login NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QString serviceName READ serviceName NOTIFY changed)
    Q_PROPERTY(QString tileText READ tileText NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    // The catalogue id of its service, empty for none.
    Q_PROPERTY(QString serviceId READ serviceId NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)
    Q_PROPERTY(QString askQuestion READ askQuestion NOTIFY changed)
    // The subscription section: {shown, hasQuota, plan, cost, usage, fraction, level ("red", "amber",
    // "green"), reset, renew}; shown for AI services and for any asset with a quota.
    Q_PROPERTY(QVariantMap quota READ quota NOTIFY changed)
    // Groups of relations: {title, rows: [{relationId, otherId, title, subtitle, label, color, tileText, tint}]}.
    Q_PROPERTY(QVariantList relationGroups READ relationGroups NOTIFY changed)
    Q_PROPERTY(bool hasRelations READ hasRelations NOTIFY changed)
    // What falls with this asset and what depends on it both ways: [{assetId, title}].
    Q_PROPERTY(QVariantList impact READ impact NOTIFY changed)
    Q_PROPERTY(QString impactTitle READ impactTitle NOTIFY changed)
    Q_PROPERTY(QVariantList mutual READ mutual NOTIFY changed)
    Q_PROPERTY(SecretFieldList *fields READ fields CONSTANT)
    Q_PROPERTY(VaultPrompt *prompt READ prompt CONSTANT)

public:
    AssetDetailModel(VaultDeps services, qint64 assetId, QObject *parent = nullptr);

    bool found() const { return m_asset.has_value(); }
    qint64 assetId() const { return m_id; }
    QString title() const;
    QString storedTitle() const { return m_asset ? m_asset->title : QString(); }
    QString login() const { return m_asset ? m_asset->login() : QString(); }
    QString kindLabel() const;
    QString serviceName() const;
    QString tileText() const { return m_asset ? m_asset->displayName() : QString(); }
    QColor tint() const;
    QString serviceId() const;
    bool favorite() const { return m_asset && m_asset->favorite; }
    QString notes() const { return m_asset ? m_asset->notes : QString(); }
    QStringList tags() const { return m_asset ? m_asset->tags : QStringList(); }
    QString deleteQuestion() const;
    QString askQuestion() const;
    QVariantMap quota() const;
    QVariantList relationGroups() const { return m_relationGroups; }
    bool hasRelations() const { return !m_relationGroups.isEmpty() || m_anyRelation; }
    QVariantList impact() const { return m_impact; }
    QString impactTitle() const;
    QVariantList mutual() const { return m_mutual; }
    SecretFieldList *fields() const { return m_fields; }
    VaultPrompt *prompt() const { return m_prompt; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleFavorite();
    // False (with "操作失败" shown) when the store refused.
    Q_INVOKABLE bool deleteAsset();
    Q_INVOKABLE void removeRelation(qint64 relationId);

    // The relation sheet: other assets matching the search, and adding a relation from this one.
    Q_INVOKABLE QStringList relationTypeLabels() const;
    // At most 30 other assets whose title or login holds the query (any case), mailboxes first
    // for the mail-like types, then by title in code-point order.
    Q_INVOKABLE QVariantList relationCandidates(const QString &query, int type = 0) const;
    static QList<Asset> candidates(const QList<Asset> &assets, qint64 source, const QString &query, AssetRelationType type);
    Q_INVOKABLE bool addRelation(qint64 targetId, int type, const QString &note);

    // The quota sheet's texts, and its save and clear; false (with "操作失败") when the store refused.
    Q_INVOKABLE QVariantMap quotaForm() const;
    Q_INVOKABLE bool saveQuota(const QVariantMap &form);
    Q_INVOKABLE bool clearQuota();
    // Whole numbers without a point (as 64-bit integers where they fit), else the shortest text.
    static QString quotaNumberText(double value);
    // A figure typed in full in the C syntax; anything else, or a value that is not finite, gives none.
    static std::optional<double> quotaNumber(const QString &text);

signals:
    void changed();

private:
    VaultDeps m_services;
    qint64 m_id;
    VaultPrompt *m_prompt;
    SecretFieldList *m_fields;
    std::optional<Asset> m_asset;
    QVariantList m_relationGroups;
    bool m_anyRelation = false;
    QVariantList m_impact;
    QVariantList m_mutual;
};
