#pragma once

#include "KeyedRowsModel.h"
#include "SettingsPageModel.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "BirthdayDraftModel.h"

// The user's own profile fields in their two groups, the birthday and the user's documents.
// Edits stay in the page until "保存", which writes every listed key.
class ProfileScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    // {title, rows: [{key, label, placeholder, kind, values, keyboard}]}; kind is "text",
    // "choice" or "birthday".
    Q_PROPERTY(QVariantList groups READ groups NOTIFY loaded)
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(BirthdayDraftModel *birthday READ birthday CONSTANT)
    // The stored names, not the unsaved edits; empty when neither is stored.
    Q_PROPERTY(QString headerName READ headerName NOTIFY headerChanged)
    // The user's own documents, read on a worker (a heavy user has a thousand of them): role
    // "row", keyed by id, so that the view makes only the cards it shows and the script engine
    // holds none of the others.
    Q_PROPERTY(KeyedRowsModel *docCards READ docCardRows CONSTANT)
public:
    explicit ProfileScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    QVariantList groups() const;
    QVariantMap values() const { return m_values; }
    BirthdayDraftModel *birthday() const { return m_birthday; }
    QString headerName() const;
    QVariantList docCards() const { return m_docCards.rows(); }
    KeyedRowsModel *docCardRows() { return &m_docCards; }

    Q_INVOKABLE void setValue(const QString &key, const QString &value);
    // Reads the stored values again; unsaved edits are dropped.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void openDocument(qint64 id);
    Q_INVOKABLE void addDocument();

signals:
    void loaded();
    void valuesChanged();
    void headerChanged();

private:
    QStringList listedKeys() const;
    void loadCards();

    QVariantMap m_values;
    BirthdayDraftModel *m_birthday = nullptr;
    bool m_showFamily = false;
    KeyedRowsModel m_docCards{QStringLiteral("id")};
    // Bumped by every read of the cards, so that only the latest is shown.
    quint64 m_cardsLoad = 0;
};
