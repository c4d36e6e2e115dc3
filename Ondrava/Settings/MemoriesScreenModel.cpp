/*
 * Builds the rows of the memory list from the store for the current filter and page size. Changes
 * to the filter, the page size or the stored memories all end in reload(), which reads the list
 * from the top and emits the one changed() signal behind filter, hasMemories and hasMore. Editing
 * is handed to a MemoryEditorModel, whose saves come back through didSave.
 */
#include "MemoriesScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Memory.h"
#include "MemoryCategories.h"
#include "MemoryEditorModel.h"
#include "PlatformShims.h"

#include <QQmlEngine>
#include <QVariantMap>

MemoriesScreenModel::MemoriesScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
{
    if (m_deps.store) {
        connect(m_deps.store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            if (models.contains(Memory::staticSchema().typeName))
                reload();
        });
    }
    reload();
}

QString MemoriesScreenModel::intro() const
{
    return localizedText(QStringLiteral("这些是我从对话中记住的关于你的事。它们只保存在这台%1上，你可以随时修改或让我忘掉。"))
        .arg(PlatformText::device());
}

QVariantList MemoriesScreenModel::filters() const
{
    QVariantList list{QVariantMap{{QStringLiteral("value"), QString()},
                                  {QStringLiteral("label"), localizedText(QStringLiteral("全部"))}}};
    list << MemoryCategories::options();
    return list;
}

void MemoriesScreenModel::setFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    // A new filter starts from one page again. reload() emits changed(), which also announces the
    // filter, so both members are set before it.
    m_filter = filter;
    m_shown = rowsPerPage;
    reload();
}

QString MemoriesScreenModel::subtitle(const QString &category, int importance, const QString &source)
{
    QString text = localizedText(QStringLiteral("%1 · 重要度 %2")).arg(MemoryCategories::label(category)).arg(importance);
    if (source == QLatin1String("manual"))
        text += localizedText(QStringLiteral(" · 手动添加"));
    return text;
}

void MemoriesScreenModel::reload()
{
    QVariantList rows;
    qint64 total = 0;
    bool more = false;
    if (m_deps.store) {
        // Counts without the filter, so hasMemories stays true when the chosen category alone is
        // empty.
        total = m_deps.store->context().count<Memory>();
        // The rows shown, and one to know of more.
        const auto memories = m_deps.store->fetch<Memory>(
            FetchDescriptor{m_filter.isEmpty() ? std::optional<Predicate>() : Memory::q(Memory::f_category) == m_filter,
                            {SortDescriptor{QStringLiteral("updatedAt"), false}, Memory::q(Memory::f_id).descending()},
                            m_shown + 1, 0});
        // With 25 shown, 26 are asked for: a 26th sets hasMore and is left out of the rows by the
        // loop.
        more = memories.size() > m_shown;
        for (qsizetype i = 0; i < memories.size() && i < m_shown; ++i) {
            const auto &memory = memories.at(i);
            rows << QVariantMap{{QStringLiteral("id"), memory->id()},
                                {QStringLiteral("title"), memory->content()},
                                {QStringLiteral("subtitle"),
                                 subtitle(memory->category(), memory->importance(), memory->source())}};
        }
    }
    m_rows.setRows(rows);
    m_total = total;
    m_hasMore = more;
    emit changed();
}

void MemoriesScreenModel::showMore()
{
    if (!m_hasMore)
        return;
    // From 25 this makes 50, and reload() reads all 50 from the top rather than the second 25, so
    // memories changed in between are not repeated or skipped.
    m_shown += rowsPerPage;
    reload();
}

void MemoriesScreenModel::clearAll()
{
    if (!m_deps.store)
        return;
    m_deps.store->deleteAll<Memory>();
    m_deps.store->save();
    reload();
}

QObject *MemoriesScreenModel::editor(qint64 id)
{
    // Made without a parent, so the QML engine is named its owner and deletes it once scripts no
    // longer hold it.
    auto *editor = new MemoryEditorModel(m_deps, id);
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::JavaScriptOwnership);
    return editor;
}
