#pragma once

#include "AssetModels.h"
#include "EmailLinkDetector.h"
#include "VaultDeps.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "VaultPrompt.h"

// The asset editor: a new asset from its kind's template (or the chat's draft), or a stored
// one. Saving seals every new secret value before the store is touched, writes the asset in
// one save and stays open, with its typed values, when anything fails. Once saved, the editor
// is done: a further save changes nothing.
class AssetEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(qint64 assetId READ assetId CONSTANT)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY changed)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString serviceId READ serviceId NOTIFY changed)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY changed)
    Q_PROPERTY(QString tags MEMBER m_tags NOTIFY changed)
    Q_PROPERTY(bool favorite MEMBER m_favorite NOTIFY changed)
    Q_PROPERTY(QVariantList fields READ fieldList NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString linkQuestion READ linkQuestion NOTIFY linksChanged)
    Q_PROPERTY(bool done READ isDone NOTIFY doneChanged)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QVariantList services READ services CONSTANT)
    Q_PROPERTY(VaultPrompt *prompt READ prompt CONSTANT)

public:
    struct DraftField
    {
        QString uid;
        qint64 id = 0;
        QString label;
        AssetFieldType type = AssetFieldType::text;
        QString plain;
        QString cipher;
        QString meta = QStringLiteral("{}");
        // The mailbox chosen for an e-mail row: its asset and address.
        std::optional<std::pair<qint64, QString>> linkTo;
    };

    AssetEditorModel(VaultDeps services, qint64 assetId, QObject *parent = nullptr);

    qint64 assetId() const { return m_id; }
    QString screenTitle() const;
    int kind() const { return int(m_kind); }
    void setKind(int kind);
    QString serviceId() const { return m_serviceId.value_or(QString()); }
    QVariantList fieldList() const;
    QString error() const { return m_error; }
    QString linkQuestion() const;
    QStringList kindLabels() const;
    QVariantList services() const;
    VaultPrompt *prompt() const { return m_prompt; }
    const QList<DraftField> &draftFields() const { return m_fields; }
    bool isDone() const { return m_done; }
    qint64 savedId() const { return m_savedId; }

    static QList<DraftField> defaultFields(AssetKind kind, const QString &address);
    // The types a row may take: only the secret ones for a stored secret the editor never opened.
    static QList<AssetFieldType> typeOptions(const DraftField &field);

    Q_INVOKABLE void pickService(const QString &serviceId);
    // The service select: a catalogue id, or the empty id for "自定义".
    Q_INVOKABLE void chooseService(const QString &serviceId);
    Q_INVOKABLE void linkMailbox(int row, const QString &address);
    // What a row offers for the value it holds: {typeOptions: [{type, label}], mailLine, linked, mailboxes}.
    Q_INVOKABLE QVariantMap rowInfo(int row, const QString &plain) const;
    Q_INVOKABLE void setFieldLabel(int row, const QString &label);
    Q_INVOKABLE void setFieldValue(int row, const QString &value);
    Q_INVOKABLE void setFieldType(int row, int type);
    Q_INVOKABLE void addField();
    Q_INVOKABLE void removeField(int row);
    Q_INVOKABLE QString generatePassword(int length, bool upper, bool digits, bool symbols) const;
    // Estimated strength in bits, for the strength line.
    Q_INVOKABLE double strengthOf(const QString &password) const;
    Q_INVOKABLE void save();
    Q_INVOKABLE void acceptLinks();
    Q_INVOKABLE void declineLinks();

signals:
    void changed();
    void fieldsChanged();
    void errorChanged();
    void linksChanged();
    void doneChanged();
    // The editor's work is done; the screen closes.
    void closed(qint64 assetId);

private:
    void load();
    void commit();
    void setError(const QString &error);
    bool untouched() const;
    void applyTemplate(AssetKind kind, const QString &address);
    void finish();
    QString mailboxTitle(qint64 id) const;
    QString ownMailboxUid() const;
    QVariantMap extras(const DraftField &field, const QString &ownUid) const;

    VaultDeps m_services;
    qint64 m_id;
    VaultPrompt *m_prompt;
    QString m_title;
    AssetKind m_kind = AssetKind::other;
    std::optional<QString> m_serviceId;
    QString m_notes;
    QString m_tags;
    bool m_favorite = false;
    QList<DraftField> m_fields;
    QString m_error;
    qint64 m_savedId = 0;
    QList<EmailLinkDetector::Suggestion> m_links;
    QString m_savedTitle;
    QList<EmailLinkDetector::Mailbox> m_mailboxes;
    bool m_done = false;
};
