#include "MarkdownBand.h"

#include "MarkdownRunRows.h"
#include "RepeaterItem.h"

#include <QQmlEngine>

#include <algorithm>
#include <utility>

namespace {

int countOf(QQuickItem *repeater)
{
    return repeater ? repeater->property("count").toInt() : 0;
}

void layOut(QQuickItem *positioner)
{
    QMetaObject::invokeMethod(positioner, "forceLayout");
}

bool isNear(QQuickItem *item)
{
    return item->property("near").toBool();
}

void setNear(QQuickItem *item, bool near)
{
    item->setProperty("near", near);
}

void setShown(QQuickItem *row, bool shown)
{
    if (row->property("shown").toBool() != shown)
        row->setProperty("shown", shown);
}

int intOf(QObject *object, const char *name)
{
    return object->property(name).toInt();
}

QQuickItem *itemOf(QObject *object, const char *name)
{
    return object->property(name).value<QQuickItem *>();
}

MarkdownRunRows *rowsOf(QQuickItem *content)
{
    return qobject_cast<MarkdownRunRows *>(content->property("rowModel").value<QObject *>());
}

// Lets at most `budget` of the row items of a run's `content` go, the last ones first. Returns
// whether none is left.
bool letRowsGo(QQuickItem *content, int &budget)
{
    MarkdownRunRows *made = rowsOf(content);
    if (!made)
        return true;
    const int count = made->rowCount();
    if (count == 0)
        return true;
    if (budget <= 0)
        return false;
    const int left = std::max(0, count - budget);
    budget -= count - left;
    made->setLimit(left);
    return left == 0;
}

// The first of a repeater's `count` items in order whose bottom is below `top`, and the end of
// those whose top is above `bottom`.
std::pair<int, int> span(QQuickItem *repeater, int count, double top, double bottom)
{
    int from = 0;
    int to = count;
    while (from < to) {
        const int mid = (from + to) / 2;
        QQuickItem *item = repeaterItem(repeater, mid);
        if (item && item->y() + item->height() < top)
            from = mid + 1;
        else
            to = mid;
    }
    to = count;
    int low = from;
    while (low < to) {
        const int mid = (low + to) / 2;
        QQuickItem *item = repeaterItem(repeater, mid);
        if (item && item->y() <= bottom)
            low = mid + 1;
        else
            to = mid;
    }
    return {from, to};
}

void dropAll(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &c : std::as_const(connections))
        QObject::disconnect(c);
    connections.clear();
}

} // namespace

MarkdownBand::~MarkdownBand() = default;

void MarkdownBand::setStreaming(bool streaming)
{
    if (streaming == this->streaming())
        return;
    if (streaming)
        m_shortSlices = std::make_unique<SlicedIncubationController::ShortSlices>(qmlEngine(this));
    else
        m_shortSlices.reset();
    emit streamingChanged();
}

void MarkdownBand::setColumn(QQuickItem *column)
{
    if (column == m_column)
        return;
    dropAll(m_columnWatch);
    m_column = column;
    if (column)
        m_columnWatch << connect(column, &QQuickItem::heightChanged, this, &MarkdownBand::queue);
    queue();
    emit columnChanged();
}

void MarkdownBand::setRuns(QQuickItem *runs)
{
    if (runs == m_runs)
        return;
    m_runs = runs;
    queue();
    emit runsChanged();
}

void MarkdownBand::setViewport(QQuickItem *viewport)
{
    if (viewport == m_viewport)
        return;
    dropAll(m_viewportWatch);
    m_viewport = viewport;
    if (viewport) {
        m_viewportWatch << connect(viewport, &QQuickItem::heightChanged, this, &MarkdownBand::queue);
        // A Flickable's; none on another item.
        for (const char *signal : {SIGNAL(contentYChanged()), SIGNAL(contentHeightChanged())}) {
            const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
            if (viewport->metaObject()->indexOfSignal(normalized.constData()) >= 0)
                m_viewportWatch << connect(viewport, signal, this, SLOT(queue()));
        }
    }
    queue();
    emit viewportChanged();
}

void MarkdownBand::queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &MarkdownBand::placeQueued, Qt::QueuedConnection);
}

void MarkdownBand::placeQueued()
{
    m_queued = false;
    if (place())
        queue();
}

void MarkdownBand::rowAdded()
{
    // The run's rows are placed again on the next pass, even where the band stays put.
    if (auto *rows = qobject_cast<QQuickItem *>(sender()); rows && rows->parentItem())
        rows->parentItem()->setProperty("rowsAdded", true);
    queue();
}

bool MarkdownBand::place()
{
    QQuickItem *column = m_column;
    QQuickItem *runs = m_runs;
    QQuickItem *viewport = m_viewport;
    if (!column || !runs || !viewport)
        return false;
    layOut(column);
    const double top = -column->mapToItem(viewport, QPointF(0, 0)).y() - margin;
    const double bottom = top + viewport->height() + 2 * margin;
    const double shownTop = top + margin - shownMargin;
    const double shownBottom = bottom - margin + shownMargin;
    const int count = countOf(runs);
    const auto [from, to] = span(runs, count, top, bottom);
    // A run goes only once it is well past the band: one at its edge, whose height changes a
    // little as its rows go, would otherwise go and come back again and again.
    const auto [keepFrom, keepTo] = span(runs, count, top - margin / 2, bottom + margin / 2);
    // A run held only because it came back while letting its rows go leaves after the runs
    // placed whole: it holds just the rest of what it had.
    QList<QPointer<QQuickItem>> heldLeaving;
    for (int i = m_builtFrom; i < std::min(m_builtTo, count); ++i) {
        if (i >= keepFrom && i < keepTo)
            continue;
        QQuickItem *run = repeaterItem(runs, i);
        if (run && isNear(run) && !m_leaving.contains(run))
            (m_held.contains(run) ? heldLeaving : m_leaving) << run;
    }
    m_leaving << heldLeaving;
    int budget = releasesPerTurn;
    QList<QPointer<QQuickItem>> still;
    // Runs that came back into the keep range while letting their rows go: they keep what they
    // still hold, and the built runs take them in again, as the band may have moved past them
    // since they left.
    int backFrom = count;
    int backTo = 0;
    for (const QPointer<QQuickItem> &run : std::as_const(m_leaving)) {
        if (!run || !isNear(run))
            continue;
        const int index = intOf(run, "index");
        if (index >= keepFrom && index < keepTo) {
            backFrom = std::min(backFrom, index);
            backTo = std::max(backTo, index + 1);
            if (!m_held.contains(run))
                m_held << run;
            continue;
        }
        if (QQuickItem *content = itemOf(run, "content")) {
            QQuickItem *rows = itemOf(content, "repeater");
            int builtFrom = intOf(content, "builtFrom");
            const int builtTo = std::min(intOf(content, "builtTo"), countOf(rows));
            while (budget > 0 && builtFrom < builtTo) {
                QQuickItem *row = repeaterItem(rows, builtFrom++);
                if (row && isNear(row)) {
                    setNear(row, false);
                    --budget;
                }
            }
            content->setProperty("builtFrom", builtFrom);
            if (builtFrom < builtTo) {
                still << run;
                continue;
            }
            // Its row items go on later turns, the run hidden meanwhile.
            if (countOf(rows) > 0) {
                run->setProperty("lettingGo", true);
                if (!m_hiding.contains(run))
                    m_hiding << run;
            }
        }
        setNear(run, false);
        m_held.removeAll(run);
    }
    m_leaving = std::move(still);
    for (int i = from; i < to; ++i) {
        QQuickItem *run = repeaterItem(runs, i);
        if (!run)
            continue;
        if (run->property("lettingGo").toBool()) {
            // Taken in again before its row items were all gone: those gone are made again
            // and placed before it shows, so that it shows at the height it kept.
            if (QQuickItem *content = itemOf(run, "content")) {
                if (MarkdownRunRows *made = rowsOf(content))
                    made->setLimit(MarkdownRunRows::all);
                layOut(content);
            }
        }
        setNear(run, true);
        run->setProperty("lettingGo", false);
        m_held.removeAll(run);
        // Its rows (made just now if it had none) in the band.
        QQuickItem *content = itemOf(run, "content");
        if (!content)
            continue;
        layOut(content);
        QQuickItem *rows = itemOf(content, "repeater");
        const int rowCount = countOf(rows);
        const auto [first, end] = span(rows, rowCount, top - run->y(), bottom - run->y());
        const auto [shownFirst, shownEnd] = span(rows, rowCount, shownTop - run->y(), shownBottom - run->y());
        const int builtFrom = intOf(content, "builtFrom");
        const int builtTo = intOf(content, "builtTo");
        const int shownFrom = intOf(content, "shownFrom");
        const int shownTo = intOf(content, "shownTo");
        // Nothing to do while the run's rows in the band and in sight stay the same ones: a
        // streaming reply moves the view at every delta.
        const bool sameNear = !content->property("rowsAdded").toBool() && first == builtFrom && end == builtTo;
        if (sameNear && shownFirst == shownFrom && shownEnd == shownTo)
            continue;
        if (sameNear) {
            // Only the rows coming into sight or leaving it change.
            for (int r = std::max(first, std::min(shownFrom, shownFirst)); r < std::min(end, std::max(shownTo, shownEnd)); ++r) {
                const bool shown = r >= shownFirst && r < shownEnd;
                if (shown != (r >= shownFrom && r < shownTo)) {
                    if (QQuickItem *row = repeaterItem(rows, r))
                        setShown(row, shown);
                }
            }
            content->setProperty("shownFrom", shownFirst);
            content->setProperty("shownTo", shownEnd);
            continue;
        }
        content->setProperty("rowsAdded", false);
        // New content comes with rowsAdded set: from its first pass on, its new rows place it
        // again (those made before it are placed by this pass).
        if (rows && !content->property("followed").toBool()) {
            connect(rows, SIGNAL(itemAdded(int,QQuickItem*)), this, SLOT(rowAdded()));
            content->setProperty("followed", true);
        }
        for (int r = builtFrom; r < std::min(builtTo, rowCount); ++r) {
            if (r < first || r >= end) {
                if (QQuickItem *row = repeaterItem(rows, r))
                    setNear(row, false);
            }
        }
        // Rows not near have no content to show; a row made since the last pass shows until
        // this one.
        for (int r = first; r < end; ++r) {
            if (QQuickItem *row = repeaterItem(rows, r)) {
                setNear(row, true);
                setShown(row, r >= shownFirst && r < shownEnd);
            }
        }
        content->setProperty("builtFrom", first);
        content->setProperty("builtTo", end);
        content->setProperty("shownFrom", shownFirst);
        content->setProperty("shownTo", shownEnd);
    }
    // Hidden runs let their row items go once no run still lets content go, with what is left
    // of the budget; one the band took in again above is no longer letting go.
    if (!m_leaving.isEmpty())
        budget = 0;
    QList<QPointer<QQuickItem>> hiding;
    for (const QPointer<QQuickItem> &run : std::as_const(m_hiding)) {
        if (!run || !run->property("lettingGo").toBool())
            continue;
        QQuickItem *content = itemOf(run, "content");
        if (content && !letRowsGo(content, budget)) {
            hiding << run;
            continue;
        }
        run->setProperty("lettingGo", false);
    }
    m_hiding = std::move(hiding);
    m_held.removeAll(nullptr);
    // Every run still made lies in here.
    m_builtFrom = std::min({from, std::max(m_builtFrom, keepFrom), backFrom});
    m_builtTo = std::max({to, std::min(m_builtTo, keepTo), backTo});
    return !m_leaving.isEmpty() || !m_hiding.isEmpty();
}

void MarkdownBand::rowResized(QQuickItem *row, double delta)
{
    QQuickItem *column = m_column;
    QQuickItem *viewport = m_viewport;
    // A row let go (out of its run, waiting to be deleted) or in a hidden run moves nothing.
    if (!column || !viewport || !row || delta == 0 || !row->parentItem() || !row->isVisible())
        return;
    // A list that keeps a row below this text in place (the chat's) follows that row itself,
    // once the text's change reaches the reply's height.
    if (viewport->property("keepsReadRow").toBool())
        return;
    const QVariant contentY = viewport->property("contentY");
    if (!contentY.isValid())
        return;
    const double rowBottom = row->mapToItem(viewport, QPointF(0, row->height())).y();
    const double textBottom = column->mapToItem(viewport, QPointF(0, column->height())).y();
    if (rowBottom - delta <= 0 && textBottom > 0)
        viewport->setProperty("contentY", contentY.toDouble() + delta);
}
