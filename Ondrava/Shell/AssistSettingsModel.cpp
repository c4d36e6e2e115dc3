/*
 * Backs the settings rows for quick ask and form autofill. Each setter updates the cached member,
 * stores the value in the app defaults, lets the hotkey or the field watcher pick it up and then
 * emits `changed`. Subtitles and error texts are not cached: they are computed on read, so a new
 * hotkey revision only has to re-emit `changed`. The accessibility state is cached and re-read
 * when the application becomes active.
 */
#include "AssistSettingsModel.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "HotkeyFeature.h"

#include <QGuiApplication>

namespace {

// An id that HotkeyFeature doesn't know counts as enabled, which matches the member defaults.
bool featureEnabled(const QString &id)
{
    const auto feature = HotkeyFeature::byId(id);
    return !feature || feature->isEnabled();
}

// An unknown feature and a feature without a combination give the same "未设置" text.
QString comboText(const QString &id)
{
    const auto feature = HotkeyFeature::byId(id);
    const auto combo = feature ? feature->combo() : std::nullopt;
    return combo ? combo->display() : localizedText(QStringLiteral("未设置"));
}

} // namespace

AssistSettingsModel::AssistSettingsModel(HotkeyState &hotkeys, AssistSettingsDeps deps, QObject *parent)
    : QObject(parent), m_hotkeys(hotkeys), m_deps(std::move(deps))
{
    m_quickAsk = featureEnabled(QStringLiteral("quickAsk"));
    m_autoFill = featureEnabled(QStringLiteral("autoFill"));
    m_watcher = appDefaults().boolean(QString::fromLatin1(WatchFieldsKey));
    // The callback may be left unset, and calling an empty std::function throws, so it is tested
    // first; unset reads as not trusted.
    m_trusted = m_deps.trusted && m_deps.trusted();
    connect(&m_hotkeys, &HotkeyState::revisionChanged, this, &AssistSettingsModel::changed);
    // A grant made in the desktop's settings shows as soon as the user comes back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshTrust();
    });
}

// For "quickAsk" the key is "hotkey.quickAsk.enabled". The value is stored before apply runs, so
// the feature never acts on an outdated setting.
void AssistSettingsModel::switchFeature(const QString &id, bool on)
{
    appDefaults().setValue(QStringLiteral("hotkey.") + id + QStringLiteral(".enabled"), on);
    if (const auto feature = HotkeyFeature::byId(id))
        feature->apply(m_hotkeys);
}

void AssistSettingsModel::setQuickAsk(bool on)
{
    // Set before the hotkey is touched: a revisionChanged raised meanwhile is forwarded as
    // `changed`, and its readers must already find the new value.
    m_quickAsk = on;
    switchFeature(QStringLiteral("quickAsk"), on);
    emit changed();
}

void AssistSettingsModel::setAutoFill(bool on)
{
    m_autoFill = on;
    switchFeature(QStringLiteral("autoFill"), on);
    // The hint has nothing to fill without the feature; turning it on again leaves the hint off.
    if (!on && m_watcher) {
        // Done here and not through setWatcher, so that one switch emits `changed` once.
        m_watcher = false;
        appDefaults().setValue(QString::fromLatin1(WatchFieldsKey), false);
        if (m_deps.refreshFieldWatcher)
            m_deps.refreshFieldWatcher();
    }
    emit changed();
}

void AssistSettingsModel::setWatcher(bool on)
{
    m_watcher = on;
    // Stored first, because the watcher callback takes no argument and has to find the new value
    // in the defaults.
    appDefaults().setValue(QString::fromLatin1(WatchFieldsKey), on);
    if (m_deps.refreshFieldWatcher)
        m_deps.refreshFieldWatcher();
    emit changed();
}

QString AssistSettingsModel::quickAskSubtitle() const
{
    // The template is translated with its %1 still in place, since it is the lookup key; the
    // combination goes in afterwards.
    return localizedText(QStringLiteral("在任何 App 里按 %1 呼出，自动带上选中的文字"))
        .arg(comboText(QStringLiteral("quickAsk")));
}

QString AssistSettingsModel::autoFillSubtitle() const
{
    return localizedText(QStringLiteral("按 %1 选择证件号码、手机号，验证身份后填进当前输入框"))
        .arg(comboText(QStringLiteral("autoFill")));
}

QString AssistSettingsModel::quickAskError() const
{
    return m_hotkeys.error(QStringLiteral("quickAsk"));
}

QString AssistSettingsModel::autoFillError() const
{
    return m_hotkeys.error(QStringLiteral("autoFill"));
}

QString AssistSettingsModel::permissionsSubtitle() const
{
    return m_trusted ? localizedText(QStringLiteral("辅助功能已开启"))
                     : localizedText(QStringLiteral("辅助功能未开启：随手问读不到选中文字，速填改为复制"));
}

QString AssistSettingsModel::autoFillSessionNotice() const
{
    // An unset callback counts as no Wayland session, which leaves the notice empty.
    if (!m_deps.waylandSession || !m_deps.waylandSession())
        return {};
    return localizedText(QStringLiteral("表单速填需要 X11 会话：Wayland 下无法读取其他应用的输入框，也不能代为输入。"
                                        "请在登录界面选择 X11（Xorg）会话。"));
}

void AssistSettingsModel::refreshTrust()
{
    const bool trusted = m_deps.trusted && m_deps.trusted();
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit changed();
}
