#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The dots of a day cell, one per kind of item ("birthday", "document", "event", else the
// accent), side by side in one painted item: a store's records change most cells' dots when
// they arrive, and a new list of kinds makes no items.
class CalendarDots : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList kinds READ kinds WRITE setKinds NOTIFY kindsChanged)
    Q_PROPERTY(QColor birthdayColor MEMBER m_birthday WRITE setBirthdayColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor documentColor MEMBER m_document WRITE setDocumentColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor eventColor MEMBER m_event WRITE setEventColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor otherColor MEMBER m_other WRITE setOtherColor NOTIFY colorsChanged)

public:
    static constexpr qreal dotSize = 5;
    static constexpr qreal spacing = 3;

    explicit CalendarDots(QQuickItem *parent = nullptr);

    QStringList kinds() const { return m_kinds; }
    void setKinds(const QStringList &kinds);
    void setBirthdayColor(const QColor &color) { setColor(m_birthday, color); }
    void setDocumentColor(const QColor &color) { setColor(m_document, color); }
    void setEventColor(const QColor &color) { setColor(m_event, color); }
    void setOtherColor(const QColor &color) { setColor(m_other, color); }
    QColor colorOf(const QString &kind) const;

    void paint(QPainter *painter) override;

signals:
    void kindsChanged();
    void colorsChanged();

private:
    void setColor(QColor &member, const QColor &color);

    QStringList m_kinds;
    QColor m_birthday;
    QColor m_document;
    QColor m_event;
    QColor m_other;
};
