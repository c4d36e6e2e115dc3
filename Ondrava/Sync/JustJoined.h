#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// The main window's board through which a finished join points the newcomer out to the list
// that shows it: one mark per list ("devices" → "self", "family-members" → a member), taken
// by the first list that is on screen.
class JustJoined : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A later mark replaces one not yet taken.
    Q_INVOKABLE void mark(const QString &list, const QString &key);
    Q_INVOKABLE QString markFor(const QString &list) const;
    // Removes and returns the list's mark, empty when there was none; announced either way.
    Q_INVOKABLE QString take(const QString &list);

signals:
    void marksChanged();

private:
    QHash<QString, QString> m_marks;
};

// What a list screen attaches to take its marks: the taken key becomes `highlighted` 0.4 s
// later and is cleared 3.2 s after that. A mark taken by a screen that goes away is lost.
class JustJoinedTaker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(QString highlighted READ highlighted NOTIFY highlightedChanged)

public:
    using Sleep = std::function<QCoro::Task<void>(int)>;

    // Takes nothing until a board is set.
    explicit JustJoinedTaker(QObject *parent = nullptr);
    JustJoinedTaker(JustJoined *board, Sleep sleep, QObject *parent = nullptr);
    ~JustJoinedTaker() override;

    void setBoard(JustJoined *board);

    QString list() const { return m_list; }
    void setList(const QString &list);
    QString highlighted() const { return m_highlighted; }

signals:
    void listChanged();
    void highlightedChanged();

private:
    void check();
    QCoro::Task<void> show(quint64 generation, QString key);
    QCoro::Task<void> clearLater(quint64 generation);
    void setHighlighted(const QString &key);

    QPointer<JustJoined> m_board;
    Sleep m_sleep;
    QString m_list;
    QString m_highlighted;
    quint64 m_takenGeneration = 0;
    quint64 m_shownGeneration = 0;
};
