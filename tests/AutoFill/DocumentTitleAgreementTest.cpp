// A document shown with its owner reads the same in every place that names it: the fill panel,
// search, what comes up, the calendar and the reminders.
#include "AppLanguage.h"
#include "CalendarEvent.h"
#include "DataStore.h"
#include "FillItem.h"
#include "FillSource.h"
#include "GlobalSearch.h"
#include "Records.h"
#include "ReminderScheduler.h"
#include "ReminderTriggers.h"
#include "TestEnvironment.h"
#include "Upcoming.h"

namespace {

const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000);

// The owner's details that vary from case to case; relation may be empty, as in the 李四 case.
struct Owner
{
    qint64 id;
    QString name, relation;
};

class DocumentTitleAgreementTest : public OndravaTest
{
protected:
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    // Both dates must exist in the calendar, because the result of make is dereferenced at once.
    // The expiry lies two days before today: 30 May against 1 June.
    const Day today = *Day::make(2025, 6, 1);
    const Day expiry = *Day::make(2025, 5, 30); // expired: every list shows it

    // A fresh store holding the owner and their document.
    void add(const Owner &owner, qint64 docId, const QString &name)
    {
        // Cases reuse ids, such as person 1 with document 10, so the records of the previous case
        // have to go before the same ids are inserted again.
        store = DataStore::inMemory();
        store->context().insert(std::make_shared<Person>(owner.id, owner.name, owner.relation, std::nullopt,
                                                         std::nullopt, std::nullopt, QString(), QString(), created,
                                                         QString(), QString(), QString(), QString(), false, QString()));
        store->context().insert(std::make_shared<Document>(docId, u"passport"_qs, name, u"E1234567"_qs, QString(),
                                                           std::nullopt, expiry.dayNumber(), QString(), std::nullopt,
                                                           created, created, owner.id));
        store->save();
    }

    // The title of the document in each place, keyed by where it was read.
    QMap<QString, QString> titles(const Owner &owner, qint64 docId, const QString &name, const QString &language)
    {
        // Stays in force until the function returns. Search, the upcoming list, the calendar and
        // localizedText get no language argument, while the fill panel and both reminder calls are
        // handed it directly.
        const LanguageOverride bound(language);
        // A place that does not list the document leaves no key here, so the caller can tell a
        // missing entry from a wrong title.
        QMap<QString, QString> out;

        // The fill panel takes plain values instead of the store, so the arguments must match what
        // add() has saved.
        const FillSource::Doc doc{docId, u"passport"_qs, name, u"E1234567"_qs, QString(), owner.id};
        const FillSource::Person person{owner.id, owner.name, owner.relation, {}, {}, {}};
        for (const FillItem &item : FillSource::items({doc}, {person}, {}, language))
            if (item.id.startsWith(QStringLiteral("doc:%1:").arg(docId)))
                out.insert(u"fill"_qs, item.title);

        // The query is the same Chinese word in both languages; the name of every case contains
        // it.
        for (const SearchHit &hit : GlobalSearch::gatherHits(u"护照"_qs, *store, 8, std::nullopt))
            if (hit.id == QStringLiteral("d%1").arg(docId))
                out.insert(u"search"_qs, hit.title);

        for (const Upcoming &row : upcomingList(*store, today, std::nullopt, {}))
            if (row.id == QStringLiteral("d%1").arg(docId))
                out.insert(u"upcoming"_qs, row.title);

        // The calendar looks up a document's owner by id, so the people are keyed by id first.
        const auto people = store->all<Person>();
        PeopleById owners;
        for (const auto &p : people)
            owners.insert(p->id(), p);
        // The range is one day long, from expiry to expiry, so the document's event can only be
        // under that key.
        const auto days = eventsByDay(expiry, expiry, {}, {}, store->all<Document>(), owners);
        // The calendar's item wraps the title: "%@到期".
        const QStringList around = localizedText(u"%@到期"_qs).split(u"%@"_qs);
        // Takes the wrapper off again. If the pattern reads %@到期, around holds an empty string and
        // 到期, so 妈妈的护照到期 gives 妈妈的护照. A title that does not fit the pattern adds no key.
        for (const CalendarEvent &event : days.value(expiry))
            if (event.refId == docId && around.size() == 2 && event.title.startsWith(around[0])
                && event.title.endsWith(around[1]))
                out.insert(u"calendar"_qs, event.title.mid(around[0].size()).chopped(around[1].size()));

        // These two places always add a key. A label missing from documentLabels would come back
        // as an empty string and fail the comparison of titles instead of the comparison of keys.
        const DocInfo info{docId, u"passport"_qs, name, expiry, owner.name, owner.relation};
        out.insert(u"reminder"_qs, triggerDocTitle(language, info));
        out.insert(u"scheduler"_qs, ReminderScheduler::documentLabels({info}, language).value(docId));
        return out;
    }
};

} // namespace

TEST_F(DocumentTitleAgreementTest, EveryPlaceNamesAnOwnedDocumentAlike)
{
    struct Case
    {
        Owner owner;
        qint64 docId;
        QString name, language, expected;
    };
    // In the English cases the document's name is translated and joined with 's, while the
    // relation or the owner's name stays as entered.
    const Case cases[] = {
        {{1, u"张丽"_qs, u"妈妈"_qs}, 10, u"护照"_qs, u"zh"_qs, u"妈妈的护照"_qs},
        {{1, u"张丽"_qs, u"妈妈"_qs}, 10, u"护照"_qs, u"en"_qs, u"妈妈's Passport"_qs},
        // A category word is no title: the name leads.
        {{2, u"王五"_qs, u"父母"_qs}, 11, u"护照"_qs, u"zh"_qs, u"王五的护照"_qs},
        {{2, u"王五"_qs, u"父母"_qs}, 11, u"护照"_qs, u"en"_qs, u"王五's Passport"_qs},
        // A title that already names the owner stays as it is.
        {{3, u"李四"_qs, QString()}, 12, u"李四护照"_qs, u"zh"_qs, u"李四护照"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.name + u' ' + c.language).toStdString());
        add(c.owner, c.docId, c.name);
        const auto byPlace = titles(c.owner, c.docId, c.name, c.language);
        // QMap returns its keys sorted, so the expected list has to be in alphabetical order.
        // Checking it first shows up a place that dropped the document, which the loop below would
        // pass over.
        EXPECT_EQ(byPlace.keys(), (QStringList{u"calendar"_qs, u"fill"_qs, u"reminder"_qs, u"scheduler"_qs,
                                               u"search"_qs, u"upcoming"_qs}));
        for (auto it = byPlace.begin(); it != byPlace.end(); ++it)
            EXPECT_EQ(it.value(), c.expected) << it.key().toStdString();
    }
}
