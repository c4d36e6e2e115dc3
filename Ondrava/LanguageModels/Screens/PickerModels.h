#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What both pickers share: the typed query, the selected id, and what the list shows for
// them, rebuilt whenever an input changes. `selected` is empty for none.
class PickerModelBase : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString firstId READ firstId NOTIFY changed)

public:
    QString selected() const { return m_selected; }
    void setSelected(const QString &value) { assign(m_selected, value); }
    QString query() const { return m_query; }
    void setQuery(const QString &value) { assign(m_query, value); }
    QString emptyText() const { return m_emptyText; }
    QString firstId() const { return m_firstId; }

signals:
    void inputsChanged();
    void changed();

protected:
    using QObject::QObject;

    template<typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit inputsChanged();
        rebuild();
        emit changed();
    }
    // Recomputes the shown rows, `m_emptyText` and `m_firstId` from the inputs.
    virtual void rebuild() = 0;

    QString m_selected;
    QString m_query;
    QString m_emptyText;
    QString m_firstId;
};

// The searchable, grouped list of a service picker. `current` is empty for none.
class ProviderPickerModel : public PickerModelBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList providers READ providers WRITE setProviders NOTIFY inputsChanged)
    Q_PROPERTY(QStringList configured READ configured WRITE setConfigured NOTIFY inputsChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY inputsChanged)
    Q_PROPERTY(bool hasNoneRow READ hasNoneRow WRITE setHasNoneRow NOTIFY inputsChanged)
    // The services made in China first (the user's region is China).
    Q_PROPERTY(bool chinaFirst READ chinaFirst WRITE setChinaFirst NOTIFY inputsChanged)
    // [{ title, rows: [{ id, title, hint, selected }] }]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool showNone READ showNone NOTIFY changed)

public:
    explicit ProviderPickerModel(QObject *parent = nullptr);

    QVariantList providers() const { return m_providers; }
    void setProviders(const QVariantList &value) { assign(m_providers, value); }
    QStringList configured() const { return m_configured; }
    void setConfigured(const QStringList &value) { assign(m_configured, value); }
    QString current() const { return m_current; }
    void setCurrent(const QString &value) { assign(m_current, value); }
    bool hasNoneRow() const { return m_hasNoneRow; }
    void setHasNoneRow(bool value) { assign(m_hasNoneRow, value); }
    bool chinaFirst() const { return m_chinaFirst; }
    void setChinaFirst(bool value) { assign(m_chinaFirst, value); }

    QVariantList sections() const { return m_sections; }
    bool showNone() const { return m_showNone; }

protected:
    void rebuild() override;

private:
    QVariantList m_providers;
    QStringList m_configured;
    QString m_current;
    bool m_hasNoneRow = false;
    bool m_chinaFirst = false;
    QVariantList m_sections;
    bool m_showNone = false;
};

// The filtered rows of the model picker sheet.
class ModelPickerModel : public PickerModelBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY inputsChanged)
    // model id → display label; an id without an entry is its own label
    Q_PROPERTY(QVariantMap labels READ labels WRITE setLabels NOTIFY inputsChanged)
    // [{ id, title, hint, selected }]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit ModelPickerModel(QObject *parent = nullptr);

    QStringList ids() const { return m_ids; }
    void setIds(const QStringList &value) { assign(m_ids, value); }
    QVariantMap labels() const { return m_labels; }
    void setLabels(const QVariantMap &value) { assign(m_labels, value); }

    QVariantList rows() const { return m_rows; }

protected:
    void rebuild() override;

private:
    QString label(const QString &id) const;

    QStringList m_ids;
    QVariantMap m_labels;
    QVariantList m_rows;
};
