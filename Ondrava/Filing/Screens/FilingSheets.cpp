/*
 * Sorts the files handed to the window and holds the sheet that results. Local text files are
 * queued here, read one at a time on a worker thread and parsed as itineraries; the rest goes to
 * the coordinator, whose sheetChanged leads back to showCoordinatorSheet. Both paths end in
 * openItinerary or present, and each closes the other kind first, so at most one sheet is open.
 * When the user dismisses a sheet, the coordinator's current one is cleared as well.
 */
#include "FilingSheets.h"

#include "ChosenFiles.h"
#include "FilingCoordinator.h"
#include "RegularFile.h"
#include "FilingScreenServices.h"
#include "SidebarNavigation.h"
#include "StatementImportSheetModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>

namespace {

QString sheetsText(const char *text)
{
    return QCoreApplication::translate("FilingSheets", text);
}

bool isTextFile(const QUrl &url)
{
    // extensionOf lower-cases, so "TRIP.TXT" counts too.
    return url.isLocalFile() && FileKinds::extensionOf(url.toLocalFile()) == u"txt";
}

} // namespace

FilingSheets::FilingSheets(FilingCoordinator *coordinator, FilingScreenServices *services,
                           SidebarNavigation *navigation, QObject *parent)
    : QObject(parent), m_coordinator(coordinator), m_services(services)
{
    if (coordinator) {
        connect(coordinator, &FilingCoordinator::workingChanged, this, &FilingSheets::workingChanged);
        connect(coordinator, &FilingCoordinator::dropTargetedChanged, this, &FilingSheets::dropTargetedChanged);
        connect(coordinator, &FilingCoordinator::sheetChanged, this, &FilingSheets::showCoordinatorSheet);
        // The guarded pointer turns null if the navigation is destroyed first, and showNewDocument
        // then does nothing.
        connect(coordinator, &FilingCoordinator::newDocumentReady, this,
                [navigation = QPointer<SidebarNavigation>(navigation)] { showNewDocument(navigation.data()); });
    }
}

void FilingSheets::showNewDocument(SidebarNavigation *navigation)
{
    if (!navigation)
        return;
    const Route newDocument = Route::numbered(Route::Case::doc, 0);
    const QList<Route> path = navigation->path(SidebarItem::vault);
    if (navigation->selection() == SidebarItem::vault && !path.isEmpty() && path.last() == newDocument) {
        // The screen of a new document is open: close it and open it anew, so it takes the new draft.
        navigation->open(SidebarItem::vault);
        // The navigation is the timer's context object, so the call is dropped if it is destroyed
        // within the 300 ms.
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
    QList<QUrl> others;
    for (const QUrl &url : urls) {
        // A file the user may not choose goes to the coordinator, which says why, unopened.
        if (isTextFile(url) && ChosenFiles::readRefusal(url.toLocalFile()).isEmpty())
            m_textFiles << url;
        else
            others << url;
    }
    // A running reader picks up the files just queued, so a second one is not started; two would
    // interleave their sheets and toasts.
    if (!m_readingText && !m_textFiles.isEmpty())
        readTextFiles();
    // A drop of text files alone has nothing for the coordinator, whose answer would be its hint.
    if (m_coordinator && (!others.isEmpty() || urls.isEmpty()))
        m_coordinator->file(others);
}

QCoro::Task<> FilingSheets::readTextFiles()
{
    // Set before the first suspension, so a fileUrls call made while a file is being read sees it.
    m_readingText = true;
    // The object can be destroyed while the coroutine waits, so members are touched after a wait
    // only once this pointer has been checked.
    QPointer<FilingSheets> self(this);
    while (self && !m_textFiles.isEmpty()) {
        // Taken off the queue before the wait, during which fileUrls may append more.
        const QUrl url = m_textFiles.takeFirst();
        const QString path = url.toLocalFile();
        // Named: GCC 12 mishandles temporaries inside co_await.
        QFuture<std::optional<QByteArray>> reading =
            QtConcurrent::run([path] { return RegularFile::read(path, maxTextFileSize); });
        const std::optional<QByteArray> bytes = co_await reading;
        if (!self)
            co_return;
        if (!bytes) {
            if (m_services)
                m_services->toast(sheetsText("暂不支持这种文件"));
            continue;
        }
        // A text file has no other door: say when it holds no trip.
        if (!openItineraryText(QFileInfo(path).fileName(), QString::fromUtf8(*bytes)) && m_services)
            m_services->toast(sheetsText("没有在文件里找到航班、车次或酒店入住"));
    }
    if (!self)
        co_return;
    // Cleared before the signal, because idle checks the flag again when the signal wakes it.
    m_readingText = false;
    emit textFilesRead();
}

QCoro::Task<> FilingSheets::idle()
{
    // A loop, since another drop may have started a new read by the time this resumes.
    while (m_readingText)
        co_await qCoro(this, &FilingSheets::textFilesRead);
}

void FilingSheets::openItinerary(const QString &name, const QList<TripSegment> &segments)
{
    // A later file replaces the sheet of an earlier one, of either kind.
    closeSheet(m_sheet, &FilingSheets::statementSheetChanged, false);
    // An open itinerary is replaced without a change signal of its own; the one below announces
    // the new model. deleteLater keeps the old model alive for any of its code still on the call
    // stack.
    if (m_itinerary)
        m_itinerary->deleteLater();
    m_itinerary = new ItineraryConfirmModel(m_services, name, segments, this);
    connect(m_itinerary, &ItineraryConfirmModel::dismissRequested, this, &FilingSheets::dismissItinerary);
    emit itinerarySheetChanged();
}

bool FilingSheets::openItineraryText(const QString &name, const QString &text)
{
    const QList<TripSegment> segments = ItineraryParser::parse(text);
    // Text without a trip leaves whatever sheet is open untouched.
    if (segments.isEmpty())
        return false;
    openItinerary(name, segments);
    return true;
}

void FilingSheets::dismissItinerary()
{
    closeSheet(m_itinerary, &FilingSheets::itinerarySheetChanged, true);
}

void FilingSheets::openStatement(const QString &name, const QByteArray &bytes)
{
    present(new StatementImportSheetModel(m_services, name, bytes, this));
}

void FilingSheets::showCoordinatorSheet()
{
    // With no current sheet on the coordinator's side nothing is opened, and a sheet shown here
    // stays.
    if (!m_coordinator || !m_coordinator->currentSheet())
        return;
    // This refers into the coordinator's own sheet. The calls below close earlier sheets as
    // unanswered, which does not clear it while it is being read.
    const FilingCoordinator::Sheet &sheet = *m_coordinator->currentSheet();
    if (sheet.kind == u"statement")
        present(new StatementImportSheetModel(m_services, sheet.file, sheet.statement, this));
    else if (sheet.kind == u"locked")
        present(new StatementImportSheetModel(m_services, sheet.file, sheet.data, this));
    else if (sheet.kind == u"itinerary")
        openItinerary(sheet.file, sheet.trip);
}

void FilingSheets::present(StatementImportSheetModel *sheet)
{
    // A later file replaces the sheet of an earlier one, of either kind.
    closeSheet(m_itinerary, &FilingSheets::itinerarySheetChanged, false);
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = sheet;
    connect(sheet, &StatementImportSheetModel::dismissRequested, this, &FilingSheets::dismiss);
    emit statementSheetChanged();
}

void FilingSheets::dismiss()
{
    closeSheet(m_sheet, &FilingSheets::statementSheetChanged, true);
}

template <typename Sheet>
void FilingSheets::closeSheet(Sheet *&sheet, void (FilingSheets::*changed)(), bool answered)
{
    if (!sheet)
        return;
    sheet->deleteLater();
    sheet = nullptr;
    emit(this->*changed)();
    if (answered && m_coordinator && m_coordinator->currentSheet())
        m_coordinator->clearSheet();
}
