#pragma once

#include "Clock.h"
#include "SelfPerson.h"
#include "AppWindows.h"
#include "Toasts.h"
#include "DocumentDraft.h"
#include "DocumentExtractor.h"
#include "ItineraryParser.h"
#include "JSON.h"
#include "Region.h"
#include "StatementFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ServiceSettings;
class UserPreferences;
class DataStore;
class QImage;
class TextRecognizer;

// What a file to be filed is.
enum class FileKind { statement, itinerary, document, unsupported };

namespace FileKinds {

const QSet<QString> &imageExtensions();
// From the name alone; none when the name says nothing.
std::optional<FileKind> guess(const QString &name);
// From the extension and the text recognised so far.
FileKind fromContent(const QString &extension, const QString &text);
// The lower-cased extension of the last path component, empty without one.
QString extensionOf(const QString &name);

} // namespace FileKinds

// The entry of filing: files dropped on the window, opened with the application or accepted
// from Downloads are filed one after another. Statements end in a sheet the window shows.
class FilingCoordinator : public QObject
{
    Q_OBJECT
    // Name of the file being filed; empty when idle.
    Q_PROPERTY(QString working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool dropTargeted READ dropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged)
    // "statement", "locked", "itinerary" or empty.
    Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)

public:
    struct Deps
    {
        DataStore *store = nullptr;
        Toasts *toasts = &Toasts::none();
        AppWindows *windows = &AppWindows::none();
        // Documents: text recognition, the model (asked only with a key and consent), the
        // user's own person record.
        UserPreferences *preferences = nullptr;
        ServiceSettings *serviceSettings = nullptr;
        std::shared_ptr<TextRecognizer> recognizer;
        std::function<QCoro::Task<std::optional<JSONObject>>(QString system, QString user)> askJSON;
        const SelfPerson *selfPerson = &SelfPerson::none();
        const Clock *clock = &Clock::system();
        // Which region's document types the model is asked about.
        const RegionSource *region = &RegionSource::system();
        // Where a new document's draft waits for its screen; none opens no new document.
        DocumentHandOver *handOver = nullptr;
        // Stores a picture of a new document (called on a worker thread): its stored name; none
        // stores no pictures.
        std::function<std::optional<QString>(const QImage &)> saveImage;
    };

    struct Sheet
    {
        QString kind; // "statement", "locked" or "itinerary"
        QString file;
        StatementImport statement; // "statement"
        QByteArray data;           // "locked": the archive's bytes, unchanged
        QList<TripSegment> trip;   // "itinerary"
    };

    explicit FilingCoordinator(Deps deps, QObject *parent = nullptr);
    ~FilingCoordinator() override;

    // What the coordinator was given (the container's wiring of it).
    const Deps &deps() const { return m_deps; }

    QString working() const { return m_working; }
    bool dropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);
    QString sheet() const { return m_sheet ? m_sheet->kind : QString(); }
    const std::optional<Sheet> &currentSheet() const { return m_sheet; }
    // The window dismissed the sheet.
    Q_INVOKABLE void clearSheet();

    // Returns at once; the files are filed one after another.
    Q_INVOKABLE void file(const QList<QUrl> &urls);

    // Hands a picture or PDF (with the text known so far; none for pictures) to a new
    // document screen: its pictures stored, recognition pending.
    QCoro::Task<> openDocumentDraft(QUrl url, std::optional<QString> text);
    // The stored names of the file's pictures (a PDF's first 10 pages), in order.
    QCoro::Task<QStringList> storeImages(QUrl url);
    // The fields of the document in the file; runs on the main thread.
    QCoro::Task<DocumentRecognition> recognize(QUrl url, std::optional<QString> text);
    // The offline fields with what the model filled in; never throws.
    QCoro::Task<DocFields> enrichWithModel(DocFields offline, QString text);
    static QString extractionPrompt(Region region);
    static DocFields mergeModelFields(const DocFields &offline, const JSONObject &reply,
                                      const QMap<QString, QString> &placeholders, const Day &today);
    QStringList ownNames() const;
    static DocumentRecognition makeRecognition(const DocFields &fields, const OwnerMatcher::Verdict &verdict);
    // Whether the offline fields need no model: a type, a number and an expiry (or none due).
    static bool completeEnough(const DocFields &fields);

signals:
    // A new document's draft waits in the hand-over for its screen to take it.
    void newDocumentReady();
    void workingChanged();
    void dropTargetedChanged();
    void sheetChanged();

private:
    QCoro::Task<> fileAll();
    QCoro::Task<> fileOne(QUrl url);
    void toast(const QString &text) const;
    std::shared_ptr<TextRecognizer> recognizer() const;
    // True when the text holds a trip, whose sheet is then the current one.
    bool showItinerary(const QString &name, const QString &extension, const QString &text);
    void setWorking(const QString &working);
    void setSheet(std::optional<Sheet> sheet);

    Deps m_deps;
    QString m_working;
    bool m_dropTargeted = false;
    std::optional<Sheet> m_sheet;
    QList<QUrl> m_queue;
    bool m_running = false;
};
