#include "FilingSheets.h"

#include "FilingCoordinator.h"
#include "FilingScreenServices.h"
#include "LocalImage.h"
#include "MacNavigation.h"
#include "StatementImportSheetModel.h"

#include <QTimer>

FilingSheets::FilingSheets(FilingCoordinator *coordinator, FilingScreenServices *services, QObject *parent)
    : QObject(parent), m_coordinator(coordinator), m_services(services)
{
    if (coordinator) {
        connect(coordinator, &FilingCoordinator::workingChanged, this, &FilingSheets::workingChanged);
        connect(coordinator, &FilingCoordinator::dropTargetedChanged, this, &FilingSheets::dropTargetedChanged);
        connect(coordinator, &FilingCoordinator::sheetChanged, this, &FilingSheets::showCoordinatorSheet);
        coordinator->setDocumentDoors([](const QImage &image) { return LocalImage::saveImage(image); },
                                      [] { showNewDocument(MacNavigation::current()); });
    }
}

void FilingSheets::showNewDocument(MacNavigation *navigation)
{
    if (!navigation)
        return;
    const Route newDocument = Route::numbered(Route::Case::doc, 0);
    const QList<Route> path = navigation->path(SidebarItem::vault);
    if (navigation->selection() == SidebarItem::vault && !path.isEmpty() && path.last() == newDocument) {
        // The screen of a new document is open: close it and open it anew, so it takes the new draft.
        navigation->open(SidebarItem::vault);
        QTimer::singleShot(300, navigation, [navigation, newDocument] { navigation->open(SidebarItem::vault, newDocument); });
        return;
    }
    navigation->open(SidebarItem::vault, newDocument);
}

QString FilingSheets::working() const
{
    return m_coordinator ? m_coordinator->working() : QString();
}

bool FilingSheets::dropTargeted() const
{
    return m_coordinator && m_coordinator->dropTargeted();
}

void FilingSheets::setDropTargeted(bool targeted)
{
    if (m_coordinator)
        m_coordinator->setDropTargeted(targeted);
}

void FilingSheets::fileUrls(const QList<QUrl> &urls)
{
    if (m_coordinator)
        m_coordinator->file(urls);
}

void FilingSheets::openStatement(const QString &name, const QByteArray &bytes)
{
    present(new StatementImportSheetModel(m_services, name, bytes, this));
}

void FilingSheets::showCoordinatorSheet()
{
    if (!m_coordinator || !m_coordinator->currentSheet())
        return;
    const FilingCoordinator::Sheet &sheet = *m_coordinator->currentSheet();
    if (sheet.kind == u"statement")
        present(new StatementImportSheetModel(m_services, sheet.file, sheet.statement, this));
    else if (sheet.kind == u"locked")
        present(new StatementImportSheetModel(m_services, sheet.file, sheet.data, this));
}

void FilingSheets::present(StatementImportSheetModel *sheet)
{
    // A later file replaces the sheet of an earlier one.
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = sheet;
    connect(sheet, &StatementImportSheetModel::dismissRequested, this, &FilingSheets::dismiss);
    emit statementSheetChanged();
}

void FilingSheets::dismiss()
{
    if (!m_sheet)
        return;
    m_sheet->deleteLater();
    m_sheet = nullptr;
    emit statementSheetChanged();
    if (m_coordinator && m_coordinator->currentSheet())
        m_coordinator->clearSheet();
}
