#include "RowsInView.h"

#include "RepeaterItem.h"

#include <QAbstractItemModel>
#include <QQuickWindow>

#include <algorithm>
#include <utility>

RowsInView::RowsInView(QObject *parent)
    : QObject(parent)
{
    m_afterTransitions.setSingleShot(true);
    m_afterTransitions.setInterval(400);
    connect(&m_afterTransitions, &QTimer::timeout, this, [this] {
        m_rowsChanged = true;
        update();
    });
}

void RowsInView::setFlick(QQuickItem *flick)
{
    if (m_flick == flick)
        return;
    for (auto &connection : m_flickConnections)
        disconnect(connection);
    m_flick = flick;
    if (flick) {
        // Scrolling moves the view; a page of rows laid out or a new width moves the rows.
        m_flickConnections[0] = connect(flick, SIGNAL(contentYChanged()), this, SLOT(update()));
        m_flickConnections[1] = connect(flick, &QQuickItem::heightChanged, this, &RowsInView::update);
        m_flickConnections[2] = connect(flick, SIGNAL(contentHeightChanged()), this, SLOT(updateAll()));
    }
    emit flickChanged();
    updateAll();
}

void RowsInView::setRepeater(QQuickItem *repeater)
{
    if (m_repeater == repeater)
        return;
    for (auto &connection : m_repeaterConnections)
        disconnect(connection);
    m_repeater = repeater;
    if (repeater) {
        m_repeaterConnections[0] = connect(repeater, SIGNAL(itemAdded(int,QQuickItem*)), this, SLOT(updateAll()));
        m_repeaterConnections[1] = connect(repeater, SIGNAL(itemRemoved(int,QQuickItem*)), this, SLOT(updateAll()));
        m_repeaterConnections[2] = connect(repeater, SIGNAL(modelChanged()), this, SLOT(followModel()));
    }
    followModel();
    emit repeaterChanged();
    updateAll();
}

void RowsInView::followModel()
{
    disconnect(m_modelConnection);
    // A repeater keeps a moved row's item and tells no one: a row out of reach can come into it.
    const auto *model = m_repeater ? qobject_cast<QAbstractItemModel *>(m_repeater->property("model").value<QObject *>())
                                   : nullptr;
    if (model)
        m_modelConnection = connect(model, &QAbstractItemModel::rowsMoved, this, &RowsInView::updateAfterPlacing);
}

void RowsInView::updateAfterPlacing()
{
    QQuickWindow *window = m_repeater ? m_repeater->window() : nullptr;
    if (!window) {
        updateAll();
        return;
    }
    if (std::exchange(m_placingPending, true))
        return;
    // The column places its rows as the next frame starts; the frame draws what is judged then.
    connect(
        window, &QQuickWindow::afterAnimating, this,
        [this] {
            m_placingPending = false;
            m_rowsChanged = true;
            update();
        },
        Qt::SingleShotConnection);
    window->update();
}

void RowsInView::setDrawn(int index, bool drawn) const
{
    if (QQuickItem *item = repeaterItem(m_repeater, index))
        item->setOpacity(drawn ? 1 : 0);
}

void RowsInView::updateAll()
{
    m_rowsChanged = true;
    m_afterTransitions.start();
    // A page of rows comes a row at a time: one pass after them all.
    if (std::exchange(m_allPending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_allPending = false;
            update();
        },
        Qt::QueuedConnection);
}

void RowsInView::update()
{
    if (!m_flick || !m_repeater)
        return;
    const int count = m_repeater->property("count").toInt();
    QQuickItem *content = m_flick->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    // Rows inside a part of the list that is not drawn itself (a section left out by the list's
    // own RowsInView) wait until it is: every section would judge its rows at each step.
    for (QQuickItem *above = m_repeater->parentItem(); above && above != content; above = above->parentItem()) {
        if (qFuzzyIsNull(above->opacity()))
            return;
    }
    // A view's height above and below it.
    const qreal reach = m_flick->height();
    const qreal top = m_flick->property("contentY").toReal() - reach;
    const qreal bottom = top + 3 * reach;
    // The rows are the repeater's siblings: placed by their y under the parent, found in the
    // content's coordinates from where the parent starts in it.
    QQuickItem *parent = m_repeater->parentItem();
    if (!parent)
        return;
    const qreal origin = parent->mapToItem(content, QPointF(0, 0)).y();
    const auto topOf = [origin](const QQuickItem *item) { return origin + item->y(); };
    // The rows lie in their order down the list: the first whose bottom reaches the top of the
    // reach, and the first past its bottom.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QQuickItem *item = repeaterItem(m_repeater, mid);
        if (item && topOf(item) + item->height() < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int first = lo;
    hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QQuickItem *item = repeaterItem(m_repeater, mid);
        if (!item || topOf(item) <= bottom)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int end = std::max(first, lo);
    if (std::exchange(m_rowsChanged, false)) {
        for (int i = 0; i < count; ++i)
            setDrawn(i, i >= first && i < end);
    } else {
        // Only the rows that came into reach or left it.
        for (int i = std::min(first, m_first); i < std::max(end, m_end); ++i) {
            const bool was = i >= m_first && i < m_end;
            const bool is = i >= first && i < end;
            if (was != is && i < count)
                setDrawn(i, is);
        }
    }
    m_first = first;
    m_end = end;
}
