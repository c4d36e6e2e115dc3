#pragma once

#include "AssetModels.h"
#include "VaultDeps.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AssetFieldRecord;
#include "VaultPrompt.h"

// The field rows of one asset: plain values shown, sealed ones masked until revealed through
// the vault. Revealed values and codes vanish the moment the vault locks, since locking is
// the only protection against screen capture this desktop has.
class SecretFieldList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Whether a field of a secret type holds a value (the account card offers "填写密码" otherwise).
    Q_PROPERTY(bool hasSecret READ hasSecret NOTIFY fieldsChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, SealedRole, RevealedRole, TotpRole, CodeRole, SecondsRole, CanOpenRole, UrlRole };

    SecretFieldList(VaultDeps services, VaultPrompt *prompt, QObject *parent = nullptr);
    ~SecretFieldList() override;

    void setFields(const QList<std::shared_ptr<AssetFieldRecord>> &records);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int revealing() const;
    bool hasSecret() const;

    Q_INVOKABLE void reveal(int row);
    Q_INVOKABLE void hide(int row);
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void hideAll();

    // Only http and https open; any other scheme, or none, stays text.
    static bool isOpenable(const QString &value);

signals:
    void revealingChanged();
    void countChanged();
    void fieldsChanged();
    // A sealed value was used: true for a copy, false for a reveal.
    void secretUsed(bool copied);

private:
    struct Row
    {
        QString uid;
        QString label;
        AssetFieldType type = AssetFieldType::text;
        QString stored;
        bool sealed = false;
        std::optional<QString> revealed;
    };
    void withSecret(int row, std::function<void(int, const QString &)> action);
    int rowOf(const QString &uid) const;
    void tick();

    VaultDeps m_services;
    QPointer<VaultPrompt> m_prompt;
    QList<Row> m_rows;
    QTimer m_ticker;
};
