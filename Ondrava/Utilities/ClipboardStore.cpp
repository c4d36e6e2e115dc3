#include "ClipboardStore.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "ClipboardAccess.h"
#include "DesktopSession.h"
#include "ImageEncoding.h"
#include "MiniHUD.h"
#include "SelectionCapture.h"
#include "TextCut.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotimer.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

const QDateTime kClipboardReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
const QString kEnabledKey = QStringLiteral("clipboard.enabled");
const QString kExcludedKey = QStringLiteral("clipboard.excluded");
const QString kHistoryFile = QStringLiteral("history.json");
const QString kPasswordHint = QStringLiteral("x-kde-passwordManagerHint");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString clipboardText(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void makePrivateFolder(const QString &dir)
{
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QCoro::Task<void> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// The desktop's paste: the keyboard back with the window in front, keys released, then Ctrl+V
// (Ctrl+Shift+V into a terminal) through XTest.
QCoro::Task<bool> desktopPaste(std::shared_ptr<SelectionCapture> desktop, bool handBack)
{
    SyntheticInputInterface &input = desktop->input();
    if (!input.isAvailable() || isWaylandSession())
        co_return false;
    co_await sleepMs(ClipboardStore::pasteDelayMs);
    if (handBack) {
        for (int waited = 0; !desktop->frontmostApp() && waited < 1000; waited += 15)
            co_await sleepMs(15);
    }
    co_await desktop->waitForModifierRelease(SelectionCapture::ModifierWaitSeconds);
    const auto front = input.frontmostApplication();
    co_return input.sendKeyChord(front && SelectionCapture::isTerminal(*front) ? QStringLiteral("ctrl+shift+v")
                                                                              : QStringLiteral("ctrl+v"));
}

// Decodes with the bounded reader and encodes PNG; off the GUI thread.
QByteArray pngOf(const QByteArray &encoded)
{
    const QImage image = readImageData(encoded);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

std::optional<ClipItem> itemFrom(const nlohmann::json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = object.find("id");
    const auto kind = object.find("kind");
    const auto text = object.find("text");
    const auto date = object.find("date");
    const auto pinned = object.find("pinned");
    if (id == object.end() || !id->is_string() || kind == object.end() || !kind->is_string() ||
        text == object.end() || !text->is_string() || date == object.end() || !date->is_number() ||
        pinned == object.end() || !pinned->is_boolean())
        return std::nullopt;
    ClipItem item;
    item.id = QString::fromStdString(id->get<std::string>());
    const auto parsedKind = ClipItem::kindFrom(QString::fromStdString(kind->get<std::string>()));
    if (!parsedKind)
        return std::nullopt;
    item.kind = *parsedKind;
    item.text = QString::fromStdString(text->get<std::string>());
    const double seconds = date->get<double>();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        return std::nullopt;
    item.date = kClipboardReferenceDate.addMSecs(qint64(std::llround(seconds * 1000)));
    item.pinned = pinned->get<bool>();
    for (const auto &[key, field] : {std::pair{"image", &item.image}, std::pair{"sourceApp", &item.sourceApp},
                                     std::pair{"sourceBundle", &item.sourceBundle}}) {
        const auto value = object.find(key);
        if (value == object.end())
            continue;
        if (!value->is_string())
            return std::nullopt;
        *field = QString::fromStdString(value->get<std::string>());
    }
    // A name that is not our own file's would be joined to a path and deleted.
    if (item.image && !ClipboardStore::isImageName(*item.image))
        return std::nullopt;
    return item;
}

} // namespace

// ---------------------------------------------------------------- ClipItem

QString ClipItem::kindValue(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return QStringLiteral("text");
    case Kind::link:
        return QStringLiteral("link");
    case Kind::image:
        return QStringLiteral("image");
    case Kind::files:
        return QStringLiteral("files");
    }
    return {};
}

std::optional<ClipItem::Kind> ClipItem::kindFrom(const QString &value)
{
    for (const Kind kind : {Kind::text, Kind::link, Kind::image, Kind::files}) {
        if (kindValue(kind) == value)
            return kind;
    }
    return std::nullopt;
}

QString ClipItem::preview(const ClipItem &item)
{
    switch (item.kind) {
    case Kind::files: {
        QStringList names;
        for (const QString &path : item.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << QFileInfo(path).fileName();
        return names.join(QStringLiteral("、"));
    }
    case Kind::image:
        return clipboardText("图片");
    default:
        return item.text.trimmed().replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    }
}

// ---------------------------------------------------------------- tables

const QStringList &ClipboardStore::skippedTypes()
{
    static const QStringList types = {
        QStringLiteral("org.nspasteboard.ConcealedType"), QStringLiteral("org.nspasteboard.TransientType"),
        QStringLiteral("org.nspasteboard.AutoGeneratedType"), QStringLiteral("com.agilebits.onepassword")};
    return types;
}

const QSet<QString> &ClipboardStore::passwordManagers()
{
    // The other platform's identifiers, then the ids and window classes of Linux password
    // managers (the window in front is known by its WM_CLASS here).
    static const QSet<QString> ids = {
        QStringLiteral("com.1password.1password"), QStringLiteral("com.agilebits.onepassword7"),
        QStringLiteral("com.bitwarden.desktop"), QStringLiteral("com.apple.Passwords"),
        QStringLiteral("com.apple.keychainaccess"), QStringLiteral("com.lastpass.LastPass"),
        QStringLiteral("org.keepassxc.keepassxc"), QStringLiteral("com.dashlane.dashlanephonefinal"),
        QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("keepassxc"), QStringLiteral("KeePassXC"),
        QStringLiteral("keepass2"), QStringLiteral("KeePass2"), QStringLiteral("bitwarden"),
        QStringLiteral("Bitwarden"), QStringLiteral("1password"), QStringLiteral("1Password"),
        QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("seahorse"), QStringLiteral("Seahorse"),
        QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("secrets"), QStringLiteral("Secrets"),
        QStringLiteral("gnome-passwordsafe"), QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("kwalletmanager5"), QStringLiteral("org.kde.kwalletmanager"), QStringLiteral("kwalletmanager"),
        QStringLiteral("enpass"), QStringLiteral("Enpass")};
    return ids;
}

const QStringList &ClipboardStore::linkSchemes()
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

// ---------------------------------------------------------------- store

ClipboardStore::ClipboardStore(ClipboardAccess *clipboard, QString dir, ClipboardDeps deps,
                               QObject *parent)
    : QObject(parent), m_clipboard(clipboard), m_dir(std::move(dir)), m_deps(std::move(deps))
{
    if (!m_deps.desktop)
        m_deps.desktop = std::make_shared<SelectionCapture>();
    if (!m_deps.frontmost)
        m_deps.frontmost = [desktop = m_deps.desktop] { return desktop->input().frontmostApplication(); };
    if (!m_deps.clipboardOwner)
        m_deps.clipboardOwner = [desktop = m_deps.desktop] { return desktop->input().clipboardOwner(); };
    if (!m_deps.quietUntil)
        m_deps.quietUntil = [desktop = m_deps.desktop] { return desktop->quietUntil(); };
    if (!m_deps.sendPaste)
        m_deps.sendPaste = [desktop = m_deps.desktop](bool handBack) { return desktopPaste(desktop, handBack); };
    if (!m_deps.showHint)
        m_deps.showHint = [](const QString &text) { MiniHUD::show(text, QStringLiteral("doc.on.clipboard"), hintSeconds); };

    m_lastChange = m_clipboard ? m_clipboard->changeCount() : 0;
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardStore::poll);

    AppDefaults &defaults = appDefaults();
    m_enabled = defaults.boolean(kEnabledKey, true);
    const QStringList excluded = defaults.stringList(kExcludedKey);
    m_excluded = QSet<QString>(excluded.begin(), excluded.end());
    load();
}

ClipboardStore::~ClipboardStore() = default;

QDateTime ClipboardStore::now() const
{
    return m_deps.clock->now().toUTC();
}

void ClipboardStore::setItems(const QList<ClipItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    emit itemsChanged();
}

void ClipboardStore::setEnabled(bool value)
{
    const bool changed = value != m_enabled;
    m_enabled = value;
    appDefaults().setValue(kEnabledKey, value);
    if (value)
        start();
    else
        m_timer.stop();
    if (changed)
        emit enabledChanged();
}

QStringList ClipboardStore::excludedList() const
{
    QStringList list(m_excluded.begin(), m_excluded.end());
    list.sort();
    return list;
}

void ClipboardStore::setExcluded(const QSet<QString> &value)
{
    m_excluded = value;
    appDefaults().setValue(kExcludedKey, excludedList());
}

void ClipboardStore::start()
{
    if (!m_enabled || m_timer.isActive())
        return;
    m_lastChange = m_clipboard ? m_clipboard->changeCount() : 0;
    m_timer.start();
}

void ClipboardStore::poll()
{
    if (!m_clipboard)
        return;
    const quint64 change = m_clipboard->changeCount();
    if (change == m_lastChange)
        return;
    m_lastChange = change;
    if (now() < m_deps.quietUntil())
        return;
    const QMimeData *data = m_clipboard->content();
    if (!data)
        return;
    const auto app = sourceOf(m_deps.frontmost(), m_deps.clipboardOwner(), m_clipboard->ownsContent(),
                              QCoreApplication::applicationPid());
    QSet<QString> blocked = passwordManagers();
    blocked.unite(m_excluded);
    if (shouldSkip(data, app, blocked))
        return;
    const auto item = capture(data, app);
    if (!item)
        return;
    setItems(prune(merge(*item, m_items), now()));
    save();
}

std::optional<FrontApplication> ClipboardStore::sourceOf(const std::optional<FrontApplication> &front,
                                                         const std::optional<FrontApplication> &owner, bool ownCopy,
                                                         qint64 ownPid)
{
    if (owner)
        return owner;
    if (front && front->pid == ownPid && !ownCopy)
        return std::nullopt;
    return front;
}

bool ClipboardStore::shouldSkip(const QMimeData *data, const std::optional<FrontApplication> &app,
                                const QSet<QString> &blocked)
{
    if (data) {
        const QStringList formats = data->formats();
        for (const QString &type : skippedTypes()) {
            if (formats.contains(type))
                return true;
        }
        if (formats.contains(kPasswordHint) && data->data(kPasswordHint).trimmed() == "secret")
            return true;
    }
    if (!app)
        return false;
    return (!app->appId.isEmpty() && blocked.contains(app->appId)) ||
           (!app->name.isEmpty() && blocked.contains(app->name));
}

QString ClipboardStore::bundleName(const FrontApplication &app)
{
    return app.appId.isEmpty() ? app.name : app.appId;
}

std::optional<ClipItem> ClipboardStore::capture(const QMimeData *data, const std::optional<FrontApplication> &app)
{
    if (!data)
        return std::nullopt;
    ClipItem item;
    item.id = newUuid();
    item.date = now();
    if (app) {
        if (!app->name.isEmpty())
            item.sourceApp = app->name;
        if (const QString bundle = bundleName(*app); !bundle.isEmpty())
            item.sourceBundle = bundle;
    }

    if (data->hasUrls()) {
        QStringList paths;
        qsizetype length = 0;
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            // Whole paths up to the longest stored text: 100,000 copied files stay bounded.
            if (length + path.size() + 1 > maxTextLength && !paths.isEmpty())
                break;
            paths << path;
            length += path.size() + 1;
        }
        if (!paths.isEmpty()) {
            item.kind = ClipItem::Kind::files;
            item.text = paths.join(QLatin1Char('\n'));
            return item;
        }
    }

    if (data->hasText()) {
        const QString raw = data->text();
        if (!raw.trimmed().isEmpty()) {
            const QString s = leadingCharacters(raw, maxTextLength);
            const QString t = s.trimmed();
            const QString scheme = t.section(QLatin1Char(':'), 0, 0);
            const QUrl url(t, QUrl::StrictMode);
            const bool link = linkSchemes().contains(scheme) && t.mid(scheme.size()).startsWith(QLatin1String("://")) &&
                              url.isValid() && !url.host().isEmpty();
            item.kind = link ? ClipItem::Kind::link : ClipItem::Kind::text;
            item.text = s;
            return item;
        }
    }

    if (data->hasImage() || !data->formats().filter(QRegularExpression(QStringLiteral("^image/"))).isEmpty())
        return captureImage(data, app);
    return std::nullopt;
}

std::optional<ClipItem> ClipboardStore::captureImage(const QMimeData *data, const std::optional<FrontApplication> &app)
{
    // The encoded bytes, decoded with the bounded reader: never QMimeData's unbounded image.
    QByteArray encoded;
    for (const QString &type : data->formats()) {
        if (type.startsWith(QLatin1String("image/"))) {
            encoded = data->data(type);
            if (!encoded.isEmpty())
                break;
        }
    }
    if (encoded.isEmpty() || m_dir.isEmpty())
        return std::nullopt;
    // Decoding and encoding run on a worker; the entry joins the history when they finish.
    ClipItem item;
    item.id = newUuid();
    item.kind = ClipItem::Kind::image;
    item.date = now();
    if (app) {
        if (!app->name.isEmpty())
            item.sourceApp = app->name;
        if (const QString bundle = bundleName(*app); !bundle.isEmpty())
            item.sourceBundle = bundle;
    }
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, item]() mutable {
        watcher->deleteLater();
        const QByteArray png = watcher->result();
        if (png.isEmpty())
            return;
        makePrivateFolder(m_dir);
        const QString name = newUuid() + QStringLiteral(".png");
        QFile file(QDir(m_dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.setPermissions(kOwnerOnly);
        if (file.write(png) != png.size()) {
            file.remove();
            return;
        }
        file.close();
        item.image = name;
        setItems(prune(merge(item, m_items), now()));
        save();
    });
    watcher->setFuture(QtConcurrent::run(pngOf, encoded));
    return std::nullopt;
}

QList<ClipItem> ClipboardStore::merge(const ClipItem &item, QList<ClipItem> list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        ClipItem &existing = list[i];
        if (existing.kind == item.kind && existing.kind != ClipItem::Kind::image && existing.text == item.text) {
            ClipItem moved = existing;
            moved.date = item.date;
            moved.sourceApp = item.sourceApp;
            moved.sourceBundle = item.sourceBundle;
            list.removeAt(i);
            list.prepend(moved);
            return list;
        }
    }
    list.prepend(item);
    return list;
}

QList<ClipItem> ClipboardStore::prune(const QList<ClipItem> &list, const QDateTime &now)
{
    const QDateTime cutoff = now.addSecs(-retentionSeconds);
    QList<ClipItem> kept;
    int unpinned = 0;
    for (const ClipItem &item : list) {
        if (item.pinned) {
            kept << item;
        } else if (item.date >= cutoff && unpinned < maxUnpinned) {
            kept << item;
            ++unpinned;
        } else if (const auto path = imagePath(item)) {
            QFile::remove(*path);
        }
    }
    return kept;
}

bool ClipboardStore::isImageName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"));
    return pattern.match(name).hasMatch();
}

std::optional<QString> ClipboardStore::imagePath(const ClipItem &item) const
{
    if (m_dir.isEmpty() || !item.image || !isImageName(*item.image))
        return std::nullopt;
    return QDir(m_dir).filePath(*item.image);
}

void ClipboardStore::load()
{
    if (m_dir.isEmpty())
        return;
    QFile file(QDir(m_dir).filePath(kHistoryFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const nlohmann::json json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                                                      false);
    if (!json.is_array())
        return;
    QList<ClipItem> items;
    for (const auto &object : json) {
        const auto item = itemFrom(object);
        if (!item)
            return; // one bad object makes the whole file unreadable
        items << *item;
    }
    m_items = prune(items, now());
}

void ClipboardStore::save()
{
    if (m_dir.isEmpty())
        return;
    makePrivateFolder(m_dir);
    nlohmann::json json = nlohmann::json::array();
    for (const ClipItem &item : m_items) {
        nlohmann::json object = {{"id", item.id.toStdString()},
                                 {"kind", ClipItem::kindValue(item.kind).toStdString()},
                                 {"text", item.text.toStdString()}};
        if (item.image)
            object["image"] = item.image->toStdString();
        if (item.sourceApp)
            object["sourceApp"] = item.sourceApp->toStdString();
        if (item.sourceBundle)
            object["sourceBundle"] = item.sourceBundle->toStdString();
        object["date"] = double(kClipboardReferenceDate.msecsTo(item.date)) / 1000.0;
        object["pinned"] = item.pinned;
        json.push_back(std::move(object));
    }
    const std::string bytes = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const QString path = QDir(m_dir).filePath(kHistoryFile);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(bytes.data(), qint64(bytes.size()));
    if (out.commit())
        QFile::setPermissions(path, kOwnerOnly);
}

std::optional<ClipItem> ClipboardStore::item(const QString &id) const
{
    for (const ClipItem &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void ClipboardStore::togglePin(const ClipItem &item)
{
    const auto found = m_items.indexOf(item);
    if (found < 0)
        return;
    QList<ClipItem> list = m_items;
    list[found].pinned = !list[found].pinned;
    setItems(list);
    save();
}

void ClipboardStore::remove(const ClipItem &item)
{
    QList<ClipItem> list = m_items;
    list.removeIf([&](const ClipItem &entry) { return entry.id == item.id; });
    if (const auto path = imagePath(item))
        QFile::remove(*path);
    setItems(list);
    save();
}

void ClipboardStore::clear()
{
    QList<ClipItem> kept;
    for (const ClipItem &item : m_items) {
        if (item.pinned)
            kept << item;
        else if (const auto path = imagePath(item))
            QFile::remove(*path);
    }
    setItems(kept);
    save();
}

void ClipboardStore::write(const ClipItem &item)
{
    if (m_clipboard) {
        auto *data = new QMimeData;
        switch (item.kind) {
        case ClipItem::Kind::text:
        case ClipItem::Kind::link:
            data->setText(item.text);
            break;
        case ClipItem::Kind::image:
            if (const auto path = imagePath(item)) {
                const QImage image = readImageFile(*path);
                if (!image.isNull())
                    data->setImageData(image);
            }
            break;
        case ClipItem::Kind::files: {
            QList<QUrl> urls;
            for (const QString &path : item.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                urls << QUrl::fromLocalFile(path);
            data->setUrls(urls);
            break;
        }
        }
        m_clipboard->setContent(data);
        m_lastChange = m_clipboard->changeCount();
    }
    const auto found = m_items.indexOf(item);
    if (found < 0)
        return;
    QList<ClipItem> list = m_items;
    ClipItem moved = list.takeAt(found);
    moved.date = now();
    list.prepend(moved);
    setItems(list);
    save();
}

QCoro::Task<void> ClipboardStore::paste(ClipItem item, bool handBack)
{
    QPointer<ClipboardStore> self(this);
    write(item);
    auto sendPaste = m_deps.sendPaste;
    auto showHint = m_deps.showHint;
    // Without a panel that handed the keyboard back, this program's own window is in front:
    // the keystroke would paste into it (its search field), so the entry waits on the clipboard.
    if (!handBack) {
        showHint(clipboardText("已复制，切到要粘贴的地方按 Ctrl+V"));
        co_return;
    }
    const bool sent = co_await sendPaste(handBack);
    if (!sent && self)
        showHint(clipboardText("已复制，按 Ctrl+V 粘贴"));
}
