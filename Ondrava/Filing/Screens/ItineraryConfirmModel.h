#pragma once

#include "ItineraryParser.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FilingScreenServices;

// The trip segments read from one file, their include marks as the user sets them, and the
// confirmation that writes events and reminders for the included ones.
class ItineraryConfirmModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the filing flow")
    Q_PROPERTY(QString file READ file CONSTANT)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)

public:
    enum Role {
        SegmentIdRole = Qt::UserRole + 1,
        CodeRole,
        KindRole,
        SymbolRole,
        TitleRole,
        LineRole,
        IncludeRole,
    };

    ItineraryConfirmModel(FilingScreenServices *services, QString file, QList<TripSegment> segments,
                          QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString file() const { return m_file; }
    // Counts every segment, included or not.
    QString header() const;
    bool busy() const { return m_busy; }
    bool canConfirm() const;
    QString confirmText() const;
    const QList<TripSegment> &segments() const { return m_segments; }

    Q_INVOKABLE void setInclude(int row, bool include);
    // Adds the included segments. A failed save keeps the sheet and the user's marks; every
    // other outcome, calendar failures too, is toasted and closes the sheet.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void dismissRequested();

private:
    QPointer<FilingScreenServices> m_services;
    QString m_file;
    QList<TripSegment> m_segments;
    bool m_busy = false;
};
