#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The searchable, grouped list of a service picker. `selected` and `current` are empty for none.
class ProviderPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList providers READ providers WRITE setProviders NOTIFY inputsChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY inputsChanged)
    Q_PROPERTY(QStringList configured READ configured WRITE setConfigured NOTIFY inputsChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY inputsChanged)
    Q_PROPERTY(bool hasNoneRow READ hasNoneRow WRITE setHasNoneRow NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    // [{ title, rows: [{ id, title, hint, selected }] }]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool showNone READ showNone NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString firstId READ firstId NOTIFY changed)

public:
    explicit ProviderPickerModel(QObject *parent = nullptr);

    QVariantList providers() const { return m_providers; }
    void setProviders(const QVariantList &value);
    QString selected() const { return m_selected; }
    void setSelected(const QString &value);
    QStringList configured() const { return m_configured; }
    void setConfigured(const QStringList &value);
    QString current() const { return m_current; }
    void setCurrent(const QString &value);
    bool hasNoneRow() const { return m_hasNoneRow; }
    void setHasNoneRow(bool value);
    QString query() const { return m_query; }
    void setQuery(const QString &value);

    QVariantList sections() const { return m_sections; }
    bool showNone() const { return m_showNone; }
    QString emptyText() const { return m_emptyText; }
    QString firstId() const { return m_firstId; }

signals:
    void inputsChanged();
    void changed();

private:
    template<typename T>
    void assign(T &field, const T &value);
    void rebuild();

    QVariantList m_providers;
    QString m_selected;
    QStringList m_configured;
    QString m_current;
    bool m_hasNoneRow = false;
    QString m_query;
    QVariantList m_sections;
    bool m_showNone = false;
    QString m_emptyText;
    QString m_firstId;
};

// The filtered rows of the model picker sheet.
class ModelPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY inputsChanged)
    // model id → display label; an id without an entry is its own label
    Q_PROPERTY(QVariantMap labels READ labels WRITE setLabels NOTIFY inputsChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    // [{ id, title, hint, selected }]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString firstId READ firstId NOTIFY changed)

public:
    explicit ModelPickerModel(QObject *parent = nullptr);

    QStringList ids() const { return m_ids; }
    void setIds(const QStringList &value);
    QVariantMap labels() const { return m_labels; }
    void setLabels(const QVariantMap &value);
    QString selected() const { return m_selected; }
    void setSelected(const QString &value);
    QString query() const { return m_query; }
    void setQuery(const QString &value);

    QVariantList rows() const { return m_rows; }
    QString emptyText() const { return m_emptyText; }
    QString firstId() const { return m_firstId; }

signals:
    void inputsChanged();
    void changed();

private:
    QString label(const QString &id) const;
    void rebuild();

    QStringList m_ids;
    QVariantMap m_labels;
    QString m_selected;
    QString m_query;
    QVariantList m_rows;
    QString m_emptyText;
    QString m_firstId;
};
