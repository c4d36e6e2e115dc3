#include "NotesScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Navigator.h"
#include "Note.h"

#include <QCoreApplication>
#include <QLocale>

NotesScreenModel::NotesScreenModel(RecordEnvironment environment, QObject *parent)
    : RecordScreenModel(std::move(environment), parent)
{
    watch({Note::staticSchema().typeName});
    reload();
}

void NotesScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    showFirstPage();
    reload();
}

QString NotesScreenModel::emptyText() const
{
    return m_query.isEmpty() ? recordText("随手记点什么。你也可以在对话里说：帮我记一下…")
                             : recordText("没有找到");
}

void NotesScreenModel::loadRecords()
{
    QVariantList rows;
    bool more = false;
    if (m_env.store) {
        const auto notes = m_env.store->fetch<Note>(
            FetchDescriptor{std::nullopt, {Note::q(Note::f_pinned).descending(), Note::q(Note::f_updatedAt).descending()},
                            // Without a search only the rows shown (and one to know of more) are read.
                            m_query.isEmpty() ? std::optional<int>(shownRows() + 1) : std::nullopt, 0});
        const QString language = currentLanguage();
        // Case-insensitive under the user's locale: folding both sides covers what SQL's ASCII rule misses.
        const QString needle = QLocale().toLower(m_query);
        const QLocale locale;
        for (const auto &note : notes) {
            if (!m_query.isEmpty() && !locale.toLower(note->title()).contains(needle)
                && !locale.toLower(note->content()).contains(needle))
                continue;
            if (rows.size() == shownRows()) {
                more = true;
                break;
            }
            QString title = note->title().isEmpty() ? note->content().left(20) : note->title();
            if (note->pinned())
                title.prepend(QStringLiteral("· "));
            QString subtitle = note->content().left(200);
            subtitle.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            const QDateTime updated = note->updatedAt();
            rows.append(QVariantMap{
                {QStringLiteral("id"), note->id()},
                {QStringLiteral("title"), title},
                {QStringLiteral("subtitle"), subtitle.left(60)},
                {QStringLiteral("trailing"), updated.isValid() ? Day::fromLocal(updated).compactText(language) : QString()},
            });
        }
    }
    m_rows.setRows(rows);
    setHasMore(more);
}

void NotesScreenModel::openNote(qint64 id)
{
    if (m_env.navigator)
        m_env.navigator->go(Route::numbered(Route::Case::note, id));
}
