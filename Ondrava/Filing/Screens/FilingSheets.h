#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class FilingCoordinator;
class MacNavigation;
class FilingScreenServices;
#include "StatementImportSheetModel.h"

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

public:
    FilingSheets(FilingCoordinator *coordinator, FilingScreenServices *services, QObject *parent = nullptr);

    QString working() const;
    bool dropTargeted() const;
    void setDropTargeted(bool targeted);
    StatementImportSheetModel *statementSheet() const { return m_sheet; }

    // Opens the vault's screen of a new document; one already open is closed and opened again
    // after 0.3 s, so that it takes the new draft.
    static void showNewDocument(MacNavigation *navigation);

    // Files dropped on the window.
    Q_INVOKABLE void fileUrls(const QList<QUrl> &urls);
    // A statement file the user picked (its name and bytes): the import sheet reads it.
    Q_INVOKABLE void openStatement(const QString &name, const QByteArray &bytes);

signals:
    void workingChanged();
    void dropTargetedChanged();
    void statementSheetChanged();

private:
    void showCoordinatorSheet();
    void present(StatementImportSheetModel *sheet);
    void dismiss();

    QPointer<FilingCoordinator> m_coordinator;
    QPointer<FilingScreenServices> m_services;
    StatementImportSheetModel *m_sheet = nullptr;
};
