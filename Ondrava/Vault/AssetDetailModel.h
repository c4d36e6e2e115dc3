#pragma once

#include "AssetModels.h"
#include "VaultServices.h"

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
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(QString quotaText READ quotaText NOTIFY changed)
    Q_PROPERTY(QVariantList relations READ relations NOTIFY changed)
    Q_PROPERTY(QString impactText READ impactText NOTIFY changed)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY changed)
    Q_PROPERTY(SecretFieldList *fields READ fields CONSTANT)
    Q_PROPERTY(VaultPrompt *prompt READ prompt CONSTANT)

public:
    AssetDetailModel(VaultServices services, qint64 assetId, QObject *parent = nullptr);

    bool found() const { return m_asset.has_value(); }
    qint64 assetId() const { return m_id; }
    QString title() const;
    QString kindLabel() const;
    QColor tint() const;
    QString letter() const;
    bool favorite() const { return m_asset && m_asset->favorite; }
    QString notes() const { return m_asset ? m_asset->notes : QString(); }
    QStringList tags() const { return m_asset ? m_asset->tags : QStringList(); }
    QString quotaText() const;
    QVariantList relations() const { return m_relations; }
    QString impactText() const { return m_impact; }
    QStringList warnings() const { return m_warnings; }
    SecretFieldList *fields() const { return m_fields; }
    VaultPrompt *prompt() const { return m_prompt; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleFavorite();
    // False (with "操作失败" shown) when the store refused.
    Q_INVOKABLE bool deleteAsset();
    Q_INVOKABLE void removeRelation(qint64 relationId);

    // The relation sheet: other assets matching the search, and adding a relation from this one.
    Q_INVOKABLE QStringList relationTypeLabels() const;
    Q_INVOKABLE QVariantList relationCandidates(const QString &query) const;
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
    VaultServices m_services;
    qint64 m_id;
    VaultPrompt *m_prompt;
    SecretFieldList *m_fields;
    std::optional<Asset> m_asset;
    QVariantList m_relations;
    QString m_impact;
    QStringList m_warnings;
};
