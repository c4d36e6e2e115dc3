/*
 * Turns changes in one folder into offers to file new files, judged by name and by whether the
 * file is empty. start() takes the names already there as a baseline and watches the folder; a
 * change restarts a timer, and its timeout runs scan(). scan() compares the listing with the
 * stored seen names and hands matches to notify, which posts a notification or, failing that, adds
 * an inbox item. respond() passes an accepted path to filing and records the name as answered. The
 * seen and answered lists are kept in the defaults under bare file names, not paths.
 */
#include "DownloadsWatcher.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "InboxItem.h"
#include "Notifier.h"
#include "RecordNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kEnabledKey = QStringLiteral("filing.downloads.enabled");
const QString kSeenKey = QStringLiteral("filing.downloads.seen");
const QString kDismissedKey = QStringLiteral("filing.downloads.dismissed");
const QString kRequestedKey = QStringLiteral("permission.downloads.requested");

QString text(const char *source)
{
    return QCoreApplication::translate("DownloadsWatcher", source);
}

// Lower-case and without the dot, as extensionOf() returns them. scan() needs this check because,
// outside the statement extensions, guess() looks only at words: "visa.exe" would otherwise pass
// as a document.
const QSet<QString> &offeredExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("csv"),  QStringLiteral("xlsx"), QStringLiteral("zip"),  QStringLiteral("pdf"),
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("webp"),
        QStringLiteral("bmp")};
    return extensions;
}

QString kindText(FileKind kind)
{
    switch (kind) {
    case FileKind::statement:
        return text("账单，可以导入记账");
    case FileKind::itinerary:
        return text("行程单，可以加进日程和提醒");
    case FileKind::document:
    case FileKind::unsupported:
        break;
    }
    return text("证件或保单，可以存进档案库");
}

} // namespace

DownloadsWatcher::DownloadsWatcher(AppDefaults &defaults, Notifier *notifier, FilingCoordinator *filing,
                                   DataStore *store, QString directory, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_notifier(notifier), m_filing(filing), m_store(store),
      m_directory(std::move(directory))
{
    // scan() calls notify without testing it, so a replacement must be callable; an empty
    // std::function throws when called.
    notify = [this](const QUrl &url, FileKind kind) { post(url, kind); };
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { scan(); });
}

bool DownloadsWatcher::enabled() const
{
    return m_defaults.boolean(kEnabledKey);
}

void DownloadsWatcher::setEnabled(bool on)
{
    // Only a real change is stored and signalled, but start() runs either way. With the switch off
    // it just stops; with it on it takes a new baseline.
    if (on != enabled()) {
        m_defaults.setValue(kEnabledKey, on);
        emit enabledChanged();
    }
    start();
}

bool DownloadsWatcher::accessRequested() const
{
    return m_defaults.boolean(kRequestedKey);
}

void DownloadsWatcher::requestAccess()
{
    // Reading a folder of the user's needs no grant here; the key records that the user
    // was told what the watcher reads.
    if (!accessRequested()) {
        m_defaults.setValue(kRequestedKey, true);
        emit accessRequestedChanged();
    }
    setEnabled(true);
}

void DownloadsWatcher::start()
{
    // Drops the earlier watcher and any pending scan, so a repeated start leaves one watcher and
    // one connection.
    stop();
    if (!enabled() || m_directory.isEmpty())
        return;
    // What is in the folder now was there before: never offered.
    const QStringList names = listNames();
    const QSet<QString> present(names.begin(), names.end());
    // The same set goes in as names and as keep, so it replaces the old list. Names that have left
    // the folder are forgotten here. A file arriving between this listing and addPath() is not in
    // the baseline, and a later scan still finds it fresh.
    store(kSeenKey, present, present);
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // addPath() fails for a folder that does not exist, for example. isWatching() then stays
    // false, though the setting remains on.
    if (!m_watcher->addPath(m_directory)) {
        m_watcher.reset();
        return;
    }
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { scheduleScan(); });
    m_watching = true;
}

void DownloadsWatcher::stop()
{
    m_watcher.reset();
    m_debounce.stop();
    m_watching = false;
}

QStringList DownloadsWatcher::listNames() const
{
    // Hidden entries and folders are listed too, so that they are recorded as seen; scan() filters
    // them afterwards.
    return QDir(m_directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Unsorted);
}

void DownloadsWatcher::scheduleScan()
{
    // A burst of changes gives one scan, two seconds after the last.
    m_debounce.start();
}

QStringList DownloadsWatcher::scan()
{
    const QStringList names = listNames();
    QSet<QString> seen = stored(kSeenKey);
    QStringList fresh;
    QSet<QString> present;
    const QDir folder(m_directory);
    for (const QString &name : names) {
        if (seen.contains(name)) {
            present.insert(name);
            continue;
        }
        // Browsers create the final name empty and move the finished download onto it: an empty
        // file stays unseen, so the scan after the move offers it.
        const QFileInfo info(folder.filePath(name));
        if (info.isFile() && info.size() == 0)
            continue;
        fresh << name;
        present.insert(name);
    }
    // Fresh names are recorded before the filters below, so a rejected name is not examined again
    // while it stays recorded. A partial "a.pdf.crdownload" is recorded this way, and the finished
    // "a.pdf" is still fresh under its own name.
    seen.unite(present);
    store(kSeenKey, seen, present);

    // Answered names are kept apart from seen ones because start() rebuilds the seen list: a file
    // answered, deleted and downloaded again is stopped here.
    const QSet<QString> dismissed = stored(kDismissedKey);
    QStringList offered;
    for (const QString &name : std::as_const(fresh)) {
        if (dismissed.contains(name))
            continue;
        if (name.startsWith(u'.') || name.endsWith(u".download") || name.endsWith(u".crdownload"))
            continue;
        if (!offeredExtensions().contains(FileKinds::extensionOf(name)))
            continue;
        const std::optional<FileKind> kind = FileKinds::guess(name);
        if (!kind)
            continue;
        notify(QUrl::fromLocalFile(QDir(m_directory).filePath(name)), *kind);
        offered << name;
    }
    return offered;
}

void DownloadsWatcher::post(const QUrl &url, FileKind kind)
{
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const QString title = tr("要帮你存起来吗？");
    if (!m_notifier || !m_notifier->isAuthorized()) {
        // Without a notification service the offer would be dropped unseen.
        offerInInbox(path, title, tr("「%1」看起来是%2。点一下存起来。").arg(name, kindText(kind)));
        return;
    }
    NotificationRequest request;
    request.identifier = QStringLiteral("filing-") + name;
    request.title = title;
    // Each placeholder filled once, so a file name holding "%2" shows as it is.
    request.body = tr("「%1」看起来是%2。").arg(name, kindText(kind));
    request.filingPath = path;
    request.thread = QStringLiteral("ondrava.filing");
    request.actions = {{QStringLiteral("filing.file"), tr("存起来")}};
    m_notifier->center().add(request);
}

void DownloadsWatcher::offerInInbox(const QString &path, const QString &title, const QString &body)
{
    if (!m_store)
        return;
    const QString key = InboxItem::filingKey(path);
    // One item per path: an existing item with this key blocks another, whatever its other fields
    // say.
    if (m_store->first<InboxItem>(InboxItem::q(InboxItem::f_dedupeKey) == key))
        return;
    const qint64 id = nextRecordNumber<InboxItem>();
    if (id == 0)
        return;
    auto item = std::make_shared<InboxItem>(id, key, QLatin1String(InboxItem::filingKind), title, body, 0,
                                            QString(), false, false, QDateTime::currentDateTime());
    m_store->context().insert(item);
    // An item that could not be saved is taken back rather than left for a later save.
    if (!m_store->save())
        m_store->context().remove(item);
}

void DownloadsWatcher::respond(const QString &path, const QString &action)
{
    // Without a coordinator the file is not filed, but the answer is still recorded. Accepted
    // names go into the same list as dismissed ones.
    if (action != u"dismiss" && m_filing)
        m_filing->file({QUrl::fromLocalFile(path)});
    QSet<QString> dismissed = stored(kDismissedKey);
    const QString name = QFileInfo(path).fileName();
    dismissed.insert(name);
    store(kDismissedKey, dismissed, {name});
}

QSet<QString> DownloadsWatcher::stored(const QString &key) const
{
    const QStringList names = m_defaults.stringList(key);
    return QSet<QString>(names.begin(), names.end());
}

// Names in keep come first, then the others, each part sorted, and the whole is cut at kNamesKept.
// With 50 names in keep and 2050 others, the 50 stay with the first 1950 others, and the last 100
// in sort order are dropped. Names in keep are written even if they are missing from names.
void DownloadsWatcher::store(const QString &key, const QSet<QString> &names, const QSet<QString> &keep)
{
    // Past the bound the names in `keep` (in the folder now, or just answered) stay, so
    // what was dropped cannot come back as new.
    QStringList first(keep.begin(), keep.end());
    QStringList rest;
    for (const QString &name : names) {
        if (!keep.contains(name))
            rest << name;
    }
    first.sort();
    rest.sort();
    QStringList list = (first + rest).mid(0, kNamesKept);
    m_defaults.setValue(key, list);
}
