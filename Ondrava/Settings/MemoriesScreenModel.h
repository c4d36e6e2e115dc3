#pragma once

#include "KeyedRowsModel.h"
#include "MemoryEditorModel.h"
#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The assistant's memories, newest change first, filtered by category, a page at a time as the
// view nears the end; clearing forgets all of them, also those the filter hides. Follows the
// store: the assistant's own writes show at once, in the rows they change.
class MemoriesScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    // "" for every category, else a category key.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    // Role "row": {id, title, subtitle} of the shown memories, keyed by id.
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool hasMemories READ hasMemories NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
public:
    explicit MemoriesScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    QString intro() const;
    QVariantList filters() const;
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    QVariantList rows() const { return m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }
    bool hasMemories() const { return m_total > 0; }
    bool hasMore() const { return m_hasMore; }
    // Another page of rows, when there are more.
    Q_INVOKABLE void showMore();
    // A little more than a tall window shows: the page makes and later deletes only these rows.
    static constexpr int rowsPerPage = 25;

    Q_INVOKABLE void clearAll();
    // The editor of a memory by record number, or of a new one for 0.
    Q_INVOKABLE MemoryEditorModel *editor(qint64 id);

    // "健康 · 重要度 4 · 手动添加"
    static QString subtitle(const QString &category, int importance, const QString &source);

public slots:
    void reload();

signals:
    void changed();

private:
    QString m_filter;
    KeyedRowsModel m_rows{QStringLiteral("id")};
    int m_shown = rowsPerPage;
    bool m_hasMore = false;
    qint64 m_total = 0;
};
