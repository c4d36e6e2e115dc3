#pragma once

#include "StatementFile.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <optional>

class DataStore;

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
    struct Hooks
    {
        DataStore *store = nullptr;
        std::function<void(const QString &)> toast;
        std::function<void()> showMainWindow;
        // A picture or PDF of a document, with the text known so far (none for pictures).
        std::function<void(const QUrl &, std::optional<QString>)> openDocument;
    };

    struct Sheet
    {
        QString kind; // "statement" or "locked"
        QString file;
        StatementImport statement; // "statement"
        QByteArray data;           // "locked": the archive's bytes, unchanged
    };

    explicit FilingCoordinator(Hooks hooks, QObject *parent = nullptr);

    QString working() const { return m_working; }
    bool dropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);
    QString sheet() const { return m_sheet ? m_sheet->kind : QString(); }
    const std::optional<Sheet> &currentSheet() const { return m_sheet; }
    // The window dismissed the sheet.
    Q_INVOKABLE void clearSheet();

    // Returns at once; the files are filed one after another.
    Q_INVOKABLE void file(const QList<QUrl> &urls);
    // Resolves when every file handed in so far has been filed.
    QCoro::Task<> idle();

    // The bytes of a regular file no larger than `limit`; none for a FIFO, a device, a
    // folder, a symlink to one of them, or an unreadable or larger file.
    static std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit);

signals:
    void workingChanged();
    void dropTargetedChanged();
    void sheetChanged();
    void filed();

private:
    QCoro::Task<> fileAll();
    QCoro::Task<> fileOne(QUrl url);
    void toast(const QString &text) const;
    void setWorking(const QString &working);
    void setSheet(std::optional<Sheet> sheet);

    Hooks m_hooks;
    QString m_working;
    bool m_dropTargeted = false;
    std::optional<Sheet> m_sheet;
    QList<QUrl> m_queue;
    bool m_running = false;
};
