#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class FilingCoordinator;
class SidebarNavigation;
class FilingScreenServices;
#include "ItineraryConfirmModel.h"
#include "StatementImportSheetModel.h"

#include <qcorotask.h>

// What the window shows of filing: the drop hint, the working capsule and the statement sheet,
// which the coordinator's sheet or a statement picked on the data sources screen opens.
class FilingSheets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool dropTargeted READ dropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged)
    Q_PROPERTY(StatementImportSheetModel *statementSheet READ statementSheet NOTIFY statementSheetChanged)
    Q_PROPERTY(ItineraryConfirmModel *itinerarySheet READ itinerarySheet NOTIFY itinerarySheetChanged)

public:
    // A picture or PDF filed as a document opens its new-document screen through `navigation`.
    FilingSheets(FilingCoordinator *coordinator, FilingScreenServices *services, SidebarNavigation *navigation = nullptr,
                 QObject *parent = nullptr);

    QString working() const;
    bool dropTargeted() const;
    void setDropTargeted(bool targeted);
    StatementImportSheetModel *statementSheet() const { return m_sheet; }
    ItineraryConfirmModel *itinerarySheet() const { return m_itinerary; }

    // Opens the vault's screen of a new document; one already open is closed and opened again
    // after 0.3 s, so that it takes the new draft.
    static void showNewDocument(SidebarNavigation *navigation);

    // Files dropped on the window. Text files are read here as itineraries; the rest goes to
    // the coordinator.
    Q_INVOKABLE void fileUrls(const QList<QUrl> &urls);
    // A statement file the user picked (its name and bytes): the import sheet reads it.
    Q_INVOKABLE void openStatement(const QString &name, const QByteArray &bytes);
    // Trip segments read from a file: the confirmation sheet shows them.
    void openItinerary(const QString &name, const QList<TripSegment> &segments);
    // The text of a ticket or booking; false when it holds no trip.
    Q_INVOKABLE bool openItineraryText(const QString &name, const QString &text);
    // Resolves when the text files handed in so far have been read.
    QCoro::Task<> idle();

    // Text files larger than this are not read as itineraries.
    static constexpr qint64 maxTextFileSize = 1 << 20;

signals:
    void workingChanged();
    void dropTargetedChanged();
    void statementSheetChanged();
    void itinerarySheetChanged();
    void textFilesRead();

private:
    void showCoordinatorSheet();
    void present(StatementImportSheetModel *sheet);
    void dismiss();
    void dismissItinerary();
    // Closes `sheet` when one is open and says so through `changed`; a sheet the user
    // `answered` also ends the coordinator's.
    template <typename Sheet>
    void closeSheet(Sheet *&sheet, void (FilingSheets::*changed)(), bool answered);
    QCoro::Task<> readTextFiles();

    QPointer<FilingCoordinator> m_coordinator;
    QPointer<FilingScreenServices> m_services;
    StatementImportSheetModel *m_sheet = nullptr;
    ItineraryConfirmModel *m_itinerary = nullptr;
    QList<QUrl> m_textFiles;
    bool m_readingText = false;
};
