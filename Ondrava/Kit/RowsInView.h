#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Draws only the rows of a long list that lie in the view or within its height of it. A list
// that grows as it is scrolled keeps every row it has made; the scene graph would draw them all
// in every frame and its renderer keep their geometry after the screen is left. The rows out of reach are
// given no opacity, which leaves their place in the list and their own state as they are:
// a row's opacity is not its own then. Sections of rows each take one for their rows, with one
// for the sections around them.
class RowsInView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The Flickable the list scrolls in.
    Q_PROPERTY(QQuickItem *flick READ flick WRITE setFlick NOTIFY flickChanged)
    // The Repeater whose rows are laid out one below the other, in their order.
    Q_PROPERTY(QQuickItem *repeater READ repeater WRITE setRepeater NOTIFY repeaterChanged)

public:
    explicit RowsInView(QObject *parent = nullptr);

    QQuickItem *flick() const { return m_flick; }
    void setFlick(QQuickItem *flick);
    QQuickItem *repeater() const { return m_repeater; }
    void setRepeater(QQuickItem *repeater);

    // The rows drawn now, first and one past the last.
    std::pair<int, int> drawnRange() const { return {m_first, m_end}; }

signals:
    void flickChanged();
    void repeaterChanged();

private Q_SLOTS:
    void update();
    // Rows came or went: each one's opacity is set again, once for all of a turn's changes.
    void updateAll();
    // Listens to the moves of the repeater's model.
    void followModel();
    // Rows moved: each one's opacity is set again once the column has placed them.
    void updateAfterPlacing();

private:
    void setDrawn(int index, bool drawn) const;

    QPointer<QQuickItem> m_flick;
    QPointer<QQuickItem> m_repeater;
    int m_first = 0;
    int m_end = 0;
    bool m_rowsChanged = true;
    bool m_allPending = false;
    bool m_placingPending = false;
    // A pass again once a list's transitions are over: an add transition that fades rows in
    // gives them their opacity back.
    QTimer m_afterTransitions;
    QMetaObject::Connection m_flickConnections[3];
    QMetaObject::Connection m_repeaterConnections[3];
    QMetaObject::Connection m_modelConnection;
};
