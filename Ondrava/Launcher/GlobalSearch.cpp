/*
 * Entry points for the global search that leave matching and scoring to GlobalSearchIndex. The
 * overloads that take a DataStore build an index for that single call, while the one that takes an
 * index lets the caller keep it between queries. Sections are named by Chinese keys, which
 * sectionTitle() turns into display text.
 */
#include "GlobalSearch.h"

#include "AppLanguage.h"
#include "Day.h"
#include "GlobalSearchIndex.h"

namespace GlobalSearch {

namespace {

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

std::optional<int> hitScore(const QStringList &names, const QString &query, const QStringList &extras,
                            const QString &loweredQuery)
{
    return GlobalSearchIndex::score(GlobalSearchIndex::entry(names, extras), LauncherSearch::prepare(query),
                                    loweredQuery);
}

QList<SearchHit> gatherHits(const QString &query, DataStore &store, int limit, std::optional<qint64> selfPersonId)
{
    GlobalSearchIndex index(store);
    return index.gather(query, limit, selfPersonId);
}

QList<SearchHit> hits(const QString &query, GlobalSearchIndex &index, std::optional<qint64> selfPersonId,
                      const QList<MessageSearch::Match> &messages)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return {};
    // Gathers with a limit of 8. The ask hit is appended afterwards, so a query that matches
    // nothing still offers it, while a blank query gives no hits at all.
    QList<SearchHit> list = index.gather(q, 8, selfPersonId, messages);
    list.append({u"ask"_qs, {}, u"sparkles"_qs, text("问岚朵：") + q, text("在对话里问"), SearchHit::Ask{q}, 0});
    return list;
}

QList<SearchHit> hits(const QString &query, DataStore &store, std::optional<qint64> selfPersonId)
{
    GlobalSearchIndex index(store);
    return hits(query, index, selfPersonId);
}

QString sectionTitle(const QString &section)
{
    // If the lookup hands the key back untranslated, the replacement shows the Chinese name
    // instead of the raw key.
    if (section == u"档案")
        return localizedText(QStringLiteral("search.section.docs")).replace(u"search.section.docs"_qs, u"档案"_qs);
    if (section == u"对话")
        return localizedText(QStringLiteral("search.section.chats")).replace(u"search.section.chats"_qs, u"对话"_qs);
    if (section == u"亲友" || section == u"提醒" || section == u"记忆")
        return localizedText(section);
    return section;
}

QString expiryText(const Day &day)
{
    return text("到期 ") + day.description();
}

} // namespace GlobalSearch
