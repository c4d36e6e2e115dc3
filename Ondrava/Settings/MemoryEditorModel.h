/*
 * Declares the form state for one memory: a record number that selects between editing and adding,
 * and copies of the fields the view binds to. changed() is shared by the three fields and canSave,
 * so setting one field makes the view's bindings to all four read again.
 */
#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Edits one memory, writes a new one by hand (id 0) or forgets one. Nothing is written before
// "保存"; the text is kept exactly as typed.
class MemoryEditorModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MemoriesScreenModel")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(int importance READ importance WRITE setImportance NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
public:
    MemoryEditorModel(const SettingsDeps &deps, qint64 id, QObject *parent = nullptr);

    // Constant for the view: m_id is settled in the constructor, which also turns the number of a
    // missing memory into 0.
    bool editing() const { return m_id != 0; }
    QString title() const;
    QString content() const { return m_content; }
    void setContent(const QString &value);
    QString category() const { return m_category; }
    void setCategory(const QString &value);
    int importance() const { return m_importance; }
    void setImportance(int value);
    bool canSave() const { return !m_content.isEmpty(); }
    QVariantList categories() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void forget();

signals:
    void changed();
    // The sheet closes.
    void done();

private:
    qint64 m_id = 0;
    QString m_content;
    // A new memory starts with this key, which must be one of MemoryCategories::all() for its
    // label to show translated.
    QString m_category = QStringLiteral("fact");
    int m_importance = 3;
};
