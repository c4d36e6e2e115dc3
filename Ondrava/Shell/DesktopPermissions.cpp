/*
 * Finds out which desktop permissions are in place and turns them into rows for a permissions
 * view. The probe asks the desktop, the Permissions functions supply texts and setting keys, and
 * PermissionsMonitor combines the probe's answer with a stored "requested" flag into one of three
 * states. Requests go through the monitor, which sets the flag, takes the desktop step and
 * refreshes. Between `start` and `stop` a timer repeats the refresh, so changes made outside the
 * application show up too.
 */
#include "DesktopPermissions.h"

#include "AccessibilityBus.h"
#include "AppDefaults.h"
#include "DesktopSession.h"
#include "DesktopSettings.h"
#include "DesktopNotifier.h"
#include "AppLanguage.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The keys are Chinese source texts in UTF-8; reading them as Latin-1 would garble them and miss
// the translation.
QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

bool folderReadable(const QString &path)
{
    // QDir treats an empty path as the current directory, so without this test an unset folder
    // would pass as readable.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    return dir.exists() && dir.isReadable();
}

// Missing services are replaced by null objects in the constructor, so the methods can use both
// pointers unchecked. The folder callbacks may stay empty and are tested at each use.
class DesktopPermissionProbe : public PermissionProbe
{
public:
    DesktopPermissionProbe(std::function<QString()> calendar, std::function<QString()> contacts,
                           std::shared_ptr<AccessibilityBus> accessibility, std::shared_ptr<DesktopNotifier> notifier)
        : m_accessibility(accessibility ? std::move(accessibility) : std::make_shared<NullAccessibilityBus>()),
          m_notifier(notifier ? std::move(notifier) : std::make_shared<NullDesktopNotifier>()),
          m_calendar(std::move(calendar)), m_contacts(std::move(contacts))
    {
    }

    bool granted(DesktopPermission permission) override
    {
        switch (permission) {
        case DesktopPermission::accessibility:
            return m_accessibility->isEnabled();
        case DesktopPermission::screenRecording:
            // An XWayland client is no X11 session: it sees only other XWayland windows.
            return QGuiApplication::platformName() == QLatin1String("xcb") && !isWaylandSession();
        case DesktopPermission::notifications:
            return m_notifier->isRunning();
        case DesktopPermission::calendar:
            // The callback is asked on each check, so a newly chosen folder counts from the next
            // refresh on.
            return folderReadable(m_calendar ? m_calendar() : QString());
        case DesktopPermission::contacts:
            return folderReadable(m_contacts ? m_contacts() : QString());
        case DesktopPermission::downloads:
            return folderReadable(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        }
        // Reached only by a value outside the enum. The switch has no default, which lets the
        // compiler warn when a new permission lacks a case.
        return false;
    }

    // Only accessibility and downloads have a step here. For the others nothing happens, and
    // PermissionsMonitor::request decides whether to open the settings.
    void request(DesktopPermission permission) override
    {
        if (permission == DesktopPermission::accessibility) {
            // Turning the bus on is the desktop's own switch; ask it, it answers only if allowed.
            m_accessibility->requestEnable();
        } else if (permission == DesktopPermission::downloads) {
            // The listing itself is the request; its result is not needed.
            QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).entryList();
        }
    }

    bool openSettings(DesktopPermission permission) override
    {
        // Other desktops get the written step.
        if (permission == DesktopPermission::accessibility)
            return openDesktopSettings(QStringLiteral("universal-access"), QStringLiteral("kcm_access"));
        if (permission == DesktopPermission::notifications)
            return openDesktopSettings(QStringLiteral("notifications"), QStringLiteral("kcm_notifications"));
        return false;
    }

private:
    std::shared_ptr<AccessibilityBus> m_accessibility;
    std::shared_ptr<DesktopNotifier> m_notifier;
    std::function<QString()> m_calendar;
    std::function<QString()> m_contacts;
};
} // namespace

namespace Permissions {

// The order here is the order of the rows. A permission left out is neither refreshed nor shown,
// and the string form of `request` can't find it.
QList<DesktopPermission> all()
{
    return {DesktopPermission::accessibility, DesktopPermission::screenRecording, DesktopPermission::notifications,
            DesktopPermission::calendar, DesktopPermission::contacts, DesktopPermission::downloads};
}

QString rawValue(DesktopPermission permission)
{
    // Indexed by the enum's value, as are the tables in title, detail, howTo and icon: calendar is
    // 3 and picks the fourth entry. A new or moved enumerator needs the same change in all five,
    // or texts shift or the read runs past the end.
    static const char *raw[] = {"accessibility", "screenRecording", "notifications", "calendar", "contacts",
                                "downloads"};
    return QString::fromLatin1(raw[int(permission)]);
}

QString title(DesktopPermission permission)
{
    static const char *titles[] = {"辅助功能", "屏幕录制", "通知", "日历", "通讯录", "下载文件夹"};
    return tr(titles[int(permission)]);
}

QString detail(DesktopPermission permission)
{
    static const char *details[] = {
        "随手问读取你选中的文字；表单速填把证件号码填进当前输入框；「代办」按你确认的计划读取和操作其他 App 的窗口。不开时：随手问照常可用但不带选中文字，速填改为复制后由你粘贴，代办无法使用。",
        "可选。「代办」读不到网页等界面的内容时，截取目标窗口给 AI 看（填过的证件号码会被遮住），执行时浮窗里也显示小缩略图。只截代办的目标窗口，只在代办进行中截取，不会后台录屏。",
        "提醒、简报和关怀消息通过桌面的通知服务送达。",
        "读取日历文件夹里的日程，回答安排和生成简报。",
        "读取通讯录文件夹里的联系人，导入生日、找到收件人。",
        "开启「下载目录归档」后，新下载的票据、行程、保单 PDF 会提示你要不要存进档案。"};
    return tr(details[int(permission)]);
}

QString howTo(DesktopPermission permission)
{
    static const char *steps[] = {
        "在桌面的辅助功能设置里打开辅助技术（屏幕阅读器等会打开 AT-SPI 总线），然后重新打开岚朵。",
        "需要 X11 会话：在登录界面选择 X11（Xorg）会话。Wayland 下无法截取其他窗口。",
        "安装并运行一个通知服务（桌面环境自带，或 dunst、mako 等）。",
        "在设置里选一个可读的日历文件夹（vdirsyncer 同步的目录）。",
        "在设置里选一个可读的通讯录文件夹（vdirsyncer 同步的目录）。",
        "确认下载文件夹存在并且当前用户可以读取。"};
    return tr(steps[int(permission)]);
}

QString icon(DesktopPermission permission)
{
    static const char *icons[] = {"accessibility", "rectangle.dashed.badge.record", "bell", "calendar",
                                  "person.crop.circle", "arrow.down.circle"};
    return QString::fromLatin1(icons[int(permission)]);
}

QString requestedKey(DesktopPermission permission)
{
    // For calendar this gives "permission.calendar.requested". The key is persistent, so renaming
    // a raw value makes the permission look never asked for.
    return QStringLiteral("permission.") + rawValue(permission) + QStringLiteral(".requested");
}

QString label(PermissionState state)
{
    switch (state) {
    case PermissionState::granted:
        return tr("已开启");
    case PermissionState::denied:
        return tr("未开启");
    case PermissionState::notDetermined:
        return tr("未设置");
    }
    return {};
}

QString actionTitle(PermissionState state)
{
    switch (state) {
    case PermissionState::granted:
        // An empty title means there is nothing left to do for this permission.
        return {};
    case PermissionState::denied:
        return tr("去系统设置开启");
    case PermissionState::notDetermined: {
        const QString text = localizedText(QStringLiteral("perm.action.enable"));
        // Getting the key itself back means no translation was found; the button then falls back
        // to the Chinese word and doesn't show the raw key.
        return text == QLatin1String("perm.action.enable") ? QStringLiteral("开启") : text;
    }
    }
    return {};
}

} // namespace Permissions

std::unique_ptr<PermissionProbe> createDesktopPermissionProbe(std::function<QString()> calendarFolder,
                                                              std::function<QString()> contactsFolder,
                                                              std::shared_ptr<AccessibilityBus> accessibility,
                                                              std::shared_ptr<DesktopNotifier> notifier)
{
    return std::make_unique<DesktopPermissionProbe>(std::move(calendarFolder), std::move(contactsFolder),
                                                    std::move(accessibility), std::move(notifier));
}

// The probe is not owned. It may be null, otherwise it has to outlive the monitor. The states are
// filled once here, but polling waits for `start`.
PermissionsMonitor::PermissionsMonitor(PermissionProbe *probe, QObject *parent)
    : QObject(parent), m_probe(probe)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PermissionsMonitor::refresh);
    refresh();
}

PermissionState PermissionsMonitor::state(DesktopPermission permission) const
{
    return m_states.value(permission, PermissionState::notDetermined);
}

// Builds a complete new table and swaps it in only when something differs. A granted permission
// shows as granted even if it was never requested; the flag only separates denied from
// notDetermined.
void PermissionsMonitor::refresh()
{
    QHash<DesktopPermission, PermissionState> states;
    for (DesktopPermission permission : Permissions::all()) {
        const bool asked = appDefaults().value(Permissions::requestedKey(permission)).toBool();
        // The Downloads folder is only looked at once the user asked for it.
        const bool granted = m_probe && (permission != DesktopPermission::downloads || asked) && m_probe->granted(permission);
        states.insert(permission, granted ? PermissionState::granted
                                          : (asked ? PermissionState::denied : PermissionState::notDetermined));
    }
    // Without this test the timer would make the view rebuild its rows every second.
    if (states == m_states)
        return;
    m_states = states;
    emit statesChanged();
}

void PermissionsMonitor::start()
{
    // The timer first fires after a full second, so the current states are read right away.
    refresh();
    m_timer.start();
}

void PermissionsMonitor::stop()
{
    m_timer.stop();
}

// Matches the raw name from a row against the known ones; an unknown name does nothing.
void PermissionsMonitor::request(const QString &raw)
{
    for (DesktopPermission permission : Permissions::all()) {
        if (Permissions::rawValue(permission) == raw)
            request(permission);
    }
}

void PermissionsMonitor::request(DesktopPermission permission)
{
    const QString key = Permissions::requestedKey(permission);
    if (m_probe) {
        // The flag is read before it is set below, which is how a first request is told from a
        // later one.
        if (appDefaults().value(key).toBool()) {
            m_probe->openSettings(permission);
        } else {
            appDefaults().setValue(key, true);
            m_probe->request(permission);
            // Folders are asked for by reading them; the rest needs the desktop's settings
            // when the first step did not grant it.
            const bool folder = permission == DesktopPermission::downloads || permission == DesktopPermission::calendar
                || permission == DesktopPermission::contacts;
            if (!folder && !m_probe->granted(permission))
                m_probe->openSettings(permission);
        }
    } else {
        // Without a probe the flag is still kept, so the row moves from notDetermined to denied.
        appDefaults().setValue(key, true);
    }
    // Shows the outcome at once, also while the timer is not running.
    refresh();
}

QVariantList PermissionsMonitor::rows() const
{
    QVariantList list;
    for (DesktopPermission permission : Permissions::all()) {
        const PermissionState s = state(permission);
        // The state is passed as a plain number: 0 granted, 1 denied, 2 notDetermined. Reordering
        // PermissionState changes what the view receives.
        list << QVariantMap{{"raw", Permissions::rawValue(permission)}, {"title", Permissions::title(permission)},
                            {"detail", Permissions::detail(permission)}, {"howTo", Permissions::howTo(permission)},
                            {"state", int(s)}, {"label", Permissions::label(s)},
                            {"action", Permissions::actionTitle(s)}, {"icon", Permissions::icon(permission)}};
    }
    return list;
}
