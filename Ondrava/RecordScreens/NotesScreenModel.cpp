#include "NotesScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Day.h"
#include "Navigator.h"
#include "Note.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QLocale>

NotesScreenModel::NotesScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    watch({Note::staticSchema().typeName});
    setFirstPageRows(firstPageRows);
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

QString NotesScreenModel::widestDates() const
{
    // Days of two digits: digits are of one width in most faces, month names are not.
    const QString language = currentLanguage();
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << Day{2000, month, 28}.compactText(language);
    return dates.join(QLatin1Char('\n'));
}

namespace {

// Newest first over the index of the notes' times; the number after the time makes the order
// total, so that slices of it neither repeat nor skip a note.
const QList<SortDescriptor> &newestFirst()
{
    static const QList<SortDescriptor> order{Note::q(Note::f_updatedAt).descending(), Note::q(Note::f_id).descending()};
    return order;
}

const QList<SortDescriptor> &listOrder()
{
    static const QList<SortDescriptor> order = QList<SortDescriptor>{Note::q(Note::f_pinned).descending()} + newestFirst();
    return order;
}

// How much of a note's text its row takes, before it is cut to one line's worth.
constexpr int previewLength = 200;

// A note's row: its title (the start of its text where it has none; a pinned one marked), the
// start of its text on one line and the day it last changed.
QVariantMap noteRow(qint64 id, const QString &title, const QString &content, bool pinned, const QDateTime &updated,
                    const QString &language)
{
    QString shownTitle = title.isEmpty() ? content.left(20) : title;
    if (pinned)
        shownTitle.prepend(QStringLiteral("· "));
    QString subtitle = content.left(previewLength);
    subtitle.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), shownTitle},
        {QStringLiteral("subtitle"), subtitle.left(60)},
        {QStringLiteral("trailing"), updated.isValid() ? Day::fromLocal(updated).compactText(language) : QString()},
    };
}

// The numbers of the first `limit` notes of the list's order (all of them without a limit): the
// pinned ones over their index, then the others along the index of their times, so that no
// note's row is read and nothing is sorted but the pinned ones.
QList<qint64> listedIds(ModelContext &context, std::optional<int> limit)
{
    const QList<SortDescriptor> &newest = newestFirst();
    QList<qint64> ids;
    context.visit<Note>({Note::f_id}, FetchDescriptor{Note::q(Note::f_pinned) == true, newest, limit, 0},
                        [&ids](const QVariantList &row) { ids << row.at(0).toLongLong(); });
    if (limit && ids.size() >= *limit)
        return ids;
    const QSet<qint64> pinned(ids.cbegin(), ids.cend());
    std::optional<int> walked;
    if (limit)
        walked = *limit + int(pinned.size());
    context.visit<Note>({Note::f_id}, FetchDescriptor{std::nullopt, newest, walked, 0}, [&](const QVariantList &row) {
        const qint64 id = row.at(0).toLongLong();
        if (!pinned.contains(id) && (!limit || ids.size() < *limit))
            ids << id;
    });
    return ids;
}

// A note a search found, with what its row shows.
struct Match
{
    qint64 id = 0;
    QString title;
    QString content;
    bool pinned = false;
    QDateTime updated;
};

// The first `wanted` notes of the list's order whose title or text holds `needle` (already
// folded by `locale`): the pinned ones, then the others along the index of their times. The
// pinned notes are read first: when those holding the word fill the page, no other note is
// read. A word of three characters or more that fewer notes than a slice hold is read through
// the notes' text index alone. Otherwise the newest slice is read until the page is full, as a
// common word fills it there; past it the index finds the rest of a word of three characters or
// more, and a shorter one reads the older notes a slice at a time until the page is full.
QList<Match> matchingNotes(ModelContext &context, const QLocale &locale, const QString &needle, int wanted)
{
    const QList<SortDescriptor> &newest = newestFirst();
    // With what a found note's row shows, so that no note is read twice.
    const QList<int> fields{Note::f_id, Note::f_title, Note::f_content, Note::f_pinned, Note::f_updatedAt};
    const int slice = NotesScreenModel::searchSlice;
    QList<Match> found;
    QSet<qint64> pinned;
    const auto consider = [&](const QVariantList &row) {
        if (found.size() >= wanted)
            return;
        const QString title = row.at(1).toString();
        const QString content = row.at(2).toString();
        if (locale.toLower(title).contains(needle) || locale.toLower(content).contains(needle))
            found << Match{row.at(0).toLongLong(), title, content.left(previewLength), row.at(3).toBool(), row.at(4).toDateTime()};
    };
    // Whether to read on: once the page is full, no other note is read.
    const auto considerUnpinned = [&](const QVariantList &row) {
        if (!pinned.contains(row.at(0).toLongLong()))
            consider(row);
        return found.size() < wanted;
    };
    const QString &type = Note::staticSchema().typeName;
    const bool indexable = needle.toUcs4().size() >= 3;
    // A word no note holds is known from the index at once.
    bool counted = false;
    if (indexable && context.count<Note>(Predicate::holdsText(type, needle, 1), &counted) == 0 && counted)
        return found;
    // Once the pinned notes fill the page, no other one is read.
    context.visitWhile<Note>(fields, FetchDescriptor{Note::q(Note::f_pinned) == true, newest, std::nullopt, 0},
                             [&](const QVariantList &row) {
                                 pinned.insert(row.at(0).toLongLong());
                                 consider(row);
                                 return found.size() < wanted;
                             });
    const qsizetype pinnedFound = found.size();
    if (pinnedFound >= wanted)
        return found;
    if (indexable) {
        const qint64 held = context.count<Note>(Predicate::holdsText(type, needle, slice), &counted);
        const auto readAll = [&] {
            return context.visitWhile<Note>(fields, FetchDescriptor{Predicate::holdsText(type, needle), newest, std::nullopt, 0},
                                            considerUnpinned);
        };
        if (counted && held < slice && readAll())
            return found;
        found.resize(pinnedFound);
    }
    // How many notes of a slice were read (fewer than it holds once the page is full); none when
    // the read failed.
    const auto readSlice = [&](const std::optional<Predicate> &which, int start) -> std::optional<int> {
        int read = 0;
        const bool ok = context.visitWhile<Note>(fields, FetchDescriptor{which, newest, slice, start}, [&](const QVariantList &row) {
            ++read;
            return considerUnpinned(row);
        });
        return ok ? std::optional<int>(read) : std::nullopt;
    };
    const auto done = [&](std::optional<int> read) { return !read || *read < slice || found.size() >= wanted; };
    if (done(readSlice(std::nullopt, 0)))
        return found;
    if (indexable) {
        // The index finds the newest slice's matches again, in the same order.
        const QList<Match> scanned = std::exchange(found, found.mid(0, pinnedFound));
        const Predicate indexed = Predicate::holdsText(type, needle);
        for (int start = 0;; start += slice) {
            const std::optional<int> read = readSlice(indexed, start);
            if (!read) {
                // A store without its text index: the notes are read on.
                found = scanned;
                break;
            }
            if (done(read))
                return found;
        }
    }
    int start = slice;
    while (!done(readSlice(std::nullopt, start)))
        start += slice;
    return found;
}

} // namespace

void NotesScreenModel::loadRecords()
{
    const quint64 load = ++m_load;
    if (!m_deps.store) {
        show({});
        return;
    }
    if (m_query.isEmpty()) {
        setSearching(false);
        // Only the rows shown (and one to know of more) are read.
        showListed(listedIds(m_deps.store->context(), shownRows() + 1));
        return;
    }
    // Case-insensitive under the user's locale: folding both sides covers what SQL's ASCII rule misses.
    const QLocale locale;
    const QString needle = locale.toLower(m_query);
    const int wanted = shownRows() + 1;
    // The worker makes the rows too: the window's thread would read the found notes again.
    QFuture<QVariantList> found = m_deps.store->readOffThread([locale, needle, wanted, language = currentLanguage()](DataStore &reader) {
        QVariantList rows;
        for (const Match &match : matchingNotes(reader.context(), locale, needle, wanted))
            rows << noteRow(match.id, match.title, match.content, match.pinned, match.updated, language);
        return rows;
    });
    if (found.isFinished()) {
        show(found.result());
        return;
    }
    setSearching(true);
    [](QPointer<NotesScreenModel> self, QFuture<QVariantList> found, quint64 load) -> QCoro::Task<void> {
        co_await found;
        if (!self || load != self->m_load)
            co_return;
        self->setSearching(false);
        self->show(found.result());
    }(this, found, load);
}

void NotesScreenModel::showListed(const QList<qint64> &ids)
{
    QVariantList numbers;
    for (qint64 id : ids)
        numbers << id;
    const QList<std::shared_ptr<Note>> notes =
        ids.isEmpty() ? QList<std::shared_ptr<Note>>()
                      : m_deps.store->fetch<Note>(FetchDescriptor{Note::q(Note::f_id).in(numbers), listOrder(), std::nullopt, 0});
    QVariantList rows;
    const QString language = currentLanguage();
    for (const auto &note : notes)
        rows << noteRow(note->id(), note->title(), note->content(), note->pinned(), note->updatedAt(), language);
    show(rows);
}

void NotesScreenModel::show(QVariantList rows)
{
    const bool wasEmpty = empty();
    const bool more = rows.size() > shownRows();
    if (more)
        rows.resize(shownRows());
    m_nothingFound = rows.isEmpty() && !m_query.isEmpty() && m_rows.count() > 0;
    if (m_nothingFound) {
        // Kept for the next results: a query that differs from theirs fills them in place.
    } else if (m_query == m_shownQuery) {
        m_rows.setRows(rows);
    } else {
        m_rows.replaceRowsInPlace(rows);
        m_shownQuery = m_query;
    }
    setHasMore(more);
    if (empty() != wasEmpty)
        emit emptyChanged();
}

void NotesScreenModel::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}

void NotesScreenModel::openNote(qint64 id)
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::note, id));
}
