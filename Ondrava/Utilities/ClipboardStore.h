#pragma once

#include "Clock.h"
#include "AppWindows.h"
#include "DesktopAccess.h"

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ClipboardAccess;
class QMimeData;
class SelectionCapture;

// One entry of the clipboard history.
struct ClipItem
{
    enum class Kind { text, link, image, files };

    QString id;
    Kind kind = Kind::text;
    QString text;
    std::optional<QString> image; // "<UUID>.png" in the store's folder
    std::optional<QString> sourceApp;
    std::optional<QString> sourceBundle;
    QDateTime date;
    bool pinned = false;

    bool operator==(const ClipItem &) const = default;

    static QString kindValue(Kind kind);
    static std::optional<Kind> kindFrom(const QString &value);
    // The one line the list shows and searches.
    static QString preview(const ClipItem &item);
};

// What the store asks of the desktop; the defaults are the ones of `desktop`.
struct ClipboardDeps
{
    // The window in front, the paste keys and the quiet times of the program's own copies; none
    // sees no window and sends no key.
    std::shared_ptr<SelectionCapture> desktop;
    const Clock *clock = &Clock::system();
    // The window in front when a copy is seen (this program included).
    std::function<std::optional<FrontApplication>()> frontmost;
    // The application the desktop names as the clipboard's owner, where it names one.
    std::function<std::optional<FrontApplication>()> clipboardOwner;
    // Changes seen before then are consumed without being recorded.
    std::function<QDateTime()> quietUntil;
    // Sends the paste keystroke to the window in front; false when this desktop cannot.
    std::function<QCoro::Task<bool>(bool handBack)> sendPaste;
    // The hint shown when no keystroke can be sent.
    std::function<void(const QString &)> showHint;
    // The main window's chat that an entry is asked about in.
    AppWindows *windows = &AppWindows::none();
};

// The clipboard history: polls the clipboard every 0.5 s while recording, leaves out what
// password managers, excluded applications and concealed copies put there, keeps pinned entries
// and seven days of the others (at most 500) in "history.json" (PNG files beside it), and puts
// an entry back and pastes it into the application in front.
class ClipboardStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    static constexpr int pollMs = 500;
    static constexpr qint64 retentionSeconds = 604800;
    static constexpr int maxUnpinned = 500;
    static constexpr int maxTextLength = 20000;
    static constexpr int pasteDelayMs = 120;
    static constexpr double hintSeconds = 2.2;

    static const QStringList &skippedTypes();
    static const QSet<QString> &passwordManagers();
    static const QStringList &linkSchemes();

    // `dir` is the "clipboard" folder (empty: nothing is read or written); the switch and the
    // exclusions live in the application's defaults.
    ClipboardStore(ClipboardAccess *clipboard, QString dir, ClipboardDeps deps = {},
                   QObject *parent = nullptr);
    ~ClipboardStore() override;

    const QList<ClipItem> &items() const { return m_items; }
    void setItems(const QList<ClipItem> &items);
    int count() const { return int(m_items.size()); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool value);
    const QSet<QString> &excluded() const { return m_excluded; }
    QStringList excludedList() const;
    void setExcluded(const QSet<QString> &value);
    QString dir() const { return m_dir; }
    bool isPolling() const { return m_timer.isActive(); }

    Q_INVOKABLE void start();
    void poll();
    // Who made the copy: the owner the desktop names; else the application in front, unless that
    // is this program (`ownPid`) and the copy is not its own: then nobody the history can name.
    static std::optional<FrontApplication> sourceOf(const std::optional<FrontApplication> &front,
                                                    const std::optional<FrontApplication> &owner, bool ownCopy,
                                                    qint64 ownPid);
    // The names in `blocked` are compared with the window's id and class.
    static bool shouldSkip(const QMimeData *data, const std::optional<FrontApplication> &app,
                           const QSet<QString> &blocked);
    std::optional<ClipItem> capture(const QMimeData *data, const std::optional<FrontApplication> &app);
    static QList<ClipItem> merge(const ClipItem &item, QList<ClipItem> list);
    QList<ClipItem> prune(const QList<ClipItem> &list, const QDateTime &now);
    void save();
    // The PNG of an image entry; none unless its name is a bare "<UUID>.png".
    std::optional<QString> imagePath(const ClipItem &item) const;
    static bool isImageName(const QString &name);

    std::optional<ClipItem> item(const QString &id) const;
    void togglePin(const ClipItem &item);
    void remove(const ClipItem &item);
    void clear();
    void write(const ClipItem &item);
    // Writes the entry back, then sends the paste keystroke (or shows the hint). `handBack`:
    // the keyboard went back to another application's window, whose focus is awaited first;
    // without it the entry is only put on the clipboard, with the hint.
    QCoro::Task<void> paste(ClipItem item, bool handBack);

    static QString bundleName(const FrontApplication &app);

    AppWindows &windows() const { return *m_deps.windows; }

signals:
    void enabledChanged();
    void itemsChanged();

private:
    void load();
    std::optional<ClipItem> captureImage(const QMimeData *data, const std::optional<FrontApplication> &app);
    QDateTime now() const;

    ClipboardAccess *m_clipboard;
    QString m_dir;
    ClipboardDeps m_deps;
    QList<ClipItem> m_items;
    bool m_enabled = true;
    QSet<QString> m_excluded;
    QTimer m_timer;
    quint64 m_lastChange = 0;
};
