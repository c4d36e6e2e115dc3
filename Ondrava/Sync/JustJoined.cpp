/*
 * Passes a marked key from a board to a taker watching that list, which highlights it for a while.
 * A mark emits a change, connected takers check their own list, and the first to run removes the
 * mark. The taker then sleeps before showing and again before clearing, with one generation count
 * for each sleep.
 */
#include "JustJoined.h"

#include <QCoro/QCoroTimer>

#include <chrono>

void JustJoined::mark(const QString &list, const QString &key)
{
    // value() is also empty for an absent list, so contains() tells an empty key from no mark.
    if (m_marks.value(list) == key && m_marks.contains(list))
        return;
    m_marks.insert(list, key);
    emit marksChanged();
}

QString JustJoined::markFor(const QString &list) const
{
    return m_marks.value(list);
}

QString JustJoined::take(const QString &list)
{
    const QString key = m_marks.take(list);
    emit marksChanged();
    return key;
}

JustJoinedTaker::JustJoinedTaker(QObject *parent)
    : JustJoinedTaker(nullptr,
                      [](int ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); },
                      parent)
{
}

JustJoinedTaker::JustJoinedTaker(JustJoined *board, Sleep sleep, QObject *parent)
    : QObject(parent), m_sleep(std::move(sleep))
{
    setBoard(board);
}

void JustJoinedTaker::setBoard(JustJoined *board)
{
    if (m_board == board)
        return;
    if (m_board)
        disconnect(m_board, nullptr, this, nullptr);
    m_board = board;
    if (m_board)
        connect(m_board, &JustJoined::marksChanged, this, &JustJoinedTaker::check);
    // A mark made before the connection was announced unheard, so look once now.
    check();
}

JustJoinedTaker::~JustJoinedTaker()
{
    ++m_takenGeneration;
    ++m_shownGeneration;
}

void JustJoinedTaker::setList(const QString &list)
{
    if (m_list == list)
        return;
    m_list = list;
    emit listChanged();
    check();
}

void JustJoinedTaker::check()
{
    // Looking before taking is required: take() emits even when nothing was there, which calls
    // check() again and would recurse without end.
    if (!m_board || m_list.isEmpty() || !m_board->markFor(m_list).size())
        return;
    const QString key = m_board->take(m_list);
    if (key.isEmpty())
        return;
    show(++m_takenGeneration, key);
}

QCoro::Task<void> JustJoinedTaker::show(quint64 generation, QString key)
{
    QPointer<JustJoinedTaker> self(this);
    const Sleep sleep = m_sleep;
    co_await sleep(400);
    if (!self || m_takenGeneration != generation)
        co_return;
    setHighlighted(key);
    // A key shown at 0.4 s is due to clear at 3.6 s; if another is shown at 2.4 s, the first clear
    // is ignored and the second key stays until 5.6 s.
    clearLater(++m_shownGeneration);
}

QCoro::Task<void> JustJoinedTaker::clearLater(quint64 generation)
{
    QPointer<JustJoinedTaker> self(this);
    const Sleep sleep = m_sleep;
    co_await sleep(3200);
    if (!self || m_shownGeneration != generation)
        co_return;
    setHighlighted(QString());
}

void JustJoinedTaker::setHighlighted(const QString &key)
{
    if (m_highlighted == key)
        return;
    m_highlighted = key;
    emit highlightedChanged();
}
