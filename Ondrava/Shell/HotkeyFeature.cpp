/*
 * Merges a fixed table of global key combinations with what the user stored and puts the result on
 * the registrar. The table rows become translated HotkeyFeature values, and each of them reads and
 * writes two settings keys built from its id. Storing and registering are separate steps: setCombo
 * and resetToDefault touch the settings alone, so apply has to follow before a key grab changes.
 * apply takes the action and the registrar from a HotkeyState, leaves the error text there and
 * bumps its revision, so that listeners read again.
 */
#include "HotkeyFeature.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QHash>

#include <map>

namespace {

// Looks the text up at call time; QT_TRANSLATE_NOOP merely marks the literals, so the constant
// table holds the source texts.
QString hotkeyText(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

struct Row
{
    const char *id;
    const char *title;
    const char *subtitle;
    quint32 keysym;
    quint32 modifiers;
    const char *icon;
    HotkeyGroup group;
};

// Space serves two rows, told apart by these sets alone: quickAsk takes it with ctrlAlt, autoFill
// with altSuper. A new row needs a pair of key and set that no other row has, or apply refuses it
// while the other is registered.
constexpr quint32 ctrlAlt = KeyCombo::control | KeyCombo::alt;
constexpr quint32 altSuper = KeyCombo::alt | KeyCombo::super;

// Super stands for the command key and Alt for the option key. Quick ask leaves Alt+Space to the
// window menu of the common desktops, and the tray panel Ctrl+Alt+T to their terminal.
const Row rows[] = {
    {"launcher", QT_TRANSLATE_NOOP("Ondrava", "应用启动器"), QT_TRANSLATE_NOOP("Ondrava", "搜索并打开这台电脑上的所有应用"),
     'l', altSuper, "square.grid.3x3", HotkeyGroup::common},
    {"globalSearch", QT_TRANSLATE_NOOP("Ondrava", "全局搜索"),
     QT_TRANSLATE_NOOP("Ondrava", "在任何 App 里搜档案、亲友、记忆、对话和提醒"), 'k', altSuper, "magnifyingglass",
     HotkeyGroup::common},
    // The id "menuBar" names stored settings ("hotkey.menuBar.…"): it keeps its spelling.
    {"menuBar", QT_TRANSLATE_NOOP("Ondrava", "托盘面板"),
     QT_TRANSLATE_NOOP("Ondrava", "打开托盘里的岚朵：今日简报、即将到来和快捷功能；托盘图标看不到时在屏幕顶部显示"),
     't', altSuper, "menubar.rectangle", HotkeyGroup::common},
    {"calendar", QT_TRANSLATE_NOOP("Ondrava", "日历"),
     QT_TRANSLATE_NOOP("Ondrava", "农历、节气、中美节假日与调休，叠加提醒、生日和证件到期"), 'c', ctrlAlt, "calendar",
     HotkeyGroup::toolbox},
    {"clipboard", QT_TRANSLATE_NOOP("Ondrava", "剪贴板历史"),
     QT_TRANSLATE_NOOP("Ondrava", "最近复制过的文字、链接、图片和文件，回车粘贴"), 'v', ctrlAlt, "doc.on.clipboard",
     HotkeyGroup::toolbox},
    {"formatter", QT_TRANSLATE_NOOP("Ondrava", "JSON / YAML 格式化"),
     QT_TRANSLATE_NOOP("Ondrava", "美化、压缩、校验并互相转换，只在本机处理"), 'j', ctrlAlt, "curlybraces",
     HotkeyGroup::toolbox},
    {"markdown", QT_TRANSLATE_NOOP("Ondrava", "Markdown 渲染器"), QT_TRANSLATE_NOOP("Ondrava", "边写边看排版效果，只在本机处理"),
     'm', ctrlAlt, "text.document", HotkeyGroup::toolbox},
    {"calculator", QT_TRANSLATE_NOOP("Ondrava", "计算器"), QT_TRANSLATE_NOOP("Ondrava", "随手算，显示计算过程，保留历史记录"),
     '=', ctrlAlt, "plus.forwardslash.minus", HotkeyGroup::toolbox},
    {"quickAsk", QT_TRANSLATE_NOOP("Ondrava", "随手问"), QT_TRANSLATE_NOOP("Ondrava", "在任何 App 里呼出输入框，自动带上选中的文字"),
     ' ', ctrlAlt, "sparkles", HotkeyGroup::assistant},
    {"autoFill", QT_TRANSLATE_NOOP("Ondrava", "表单速填"),
     QT_TRANSLATE_NOOP("Ondrava", "把证件号码、手机号等填进当前输入框（需验证身份）"), ' ', altSuper,
     "person.text.rectangle", HotkeyGroup::assistant},
};

// HotkeySettingsModel::setEnabled spells this key out again, so both places must change together.
QString enabledKey(const QString &id)
{
    return QStringLiteral("hotkey.") + id + QStringLiteral(".enabled");
}

QString comboKey(const QString &id)
{
    return QStringLiteral("hotkey.") + id + QStringLiteral(".combo");
}

// An absent key means the default, so a cleared combination needs a value of its own. This text is
// not valid JSON and cannot be mistaken for an encoded combination.
const QByteArray clearedMarker = QByteArrayLiteral("none");

} // namespace

bool HotkeyFeature::isEnabled() const
{
    const QVariant value = appDefaults().value(enabledKey(id));
    // QSettings hands INI Booleans back as the texts "true" and "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only the exact text "false" switches the feature off; a hand-written "0" leaves it on.
    const QString stored = value.toString();
    return stored != QLatin1String("false");
}

std::optional<KeyCombo> HotkeyFeature::combo() const
{
    const QVariant stored = appDefaults().value(comboKey(id));
    // A list (an INI value edited by hand with commas) is no stored combination.
    if (!stored.isValid() || stored.typeId() == QMetaType::QStringList)
        return releaseDefault;
    // The marker is tested before decoding, since a failed decode falls back to the default and
    // would bring a cleared key back.
    const QByteArray data = stored.toByteArray();
    if (data == clearedMarker)
        return std::nullopt;
    if (const auto decoded = KeyCombo::fromJson(data))
        return decoded;
    return releaseDefault;
}

void HotkeyFeature::setCombo(const std::optional<KeyCombo> &combo) const
{
    // The default is stored as absence, which makes isCustomized false again and lets a later
    // change of the table reach the user. For the calendar, Ctrl+Alt+C removes the key, another
    // combination writes its JSON and none writes the marker. Only a feature without a default can
    // express none by absence.
    if (combo && combo == releaseDefault)
        appDefaults().remove(comboKey(id));
    else if (combo)
        appDefaults().setValue(comboKey(id), combo->toJson());
    else if (releaseDefault)
        appDefaults().setValue(comboKey(id), clearedMarker);
    else
        appDefaults().remove(comboKey(id));
}

bool HotkeyFeature::isCustomized() const
{
    return appDefaults().contains(comboKey(id));
}

void HotkeyFeature::resetToDefault() const
{
    appDefaults().remove(comboKey(id));
    appDefaults().remove(enabledKey(id));
}

void HotkeyFeature::resetAll(HotkeyState &state)
{
    // Everything unregistered first, so that swapped combinations report no clash.
    HotkeyRegistrar *registrar = state.registrar();
    // Say the launcher and the calendar have swapped keys: reset one at a time, the launcher would
    // find its default still registered under the calendar's id and be refused.
    for (const HotkeyFeature &feature : all()) {
        if (registrar)
            registrar->unregisterHotkey(feature.id);
        feature.resetToDefault();
    }
    for (const HotkeyFeature &feature : all())
        feature.apply(state);
}

QString hotkeyGroupTitle(HotkeyGroup group)
{
    switch (group) {
    case HotkeyGroup::common:
        return hotkeyText(QT_TRANSLATE_NOOP("Ondrava", "常用"));
    case HotkeyGroup::toolbox:
        return hotkeyText(QT_TRANSLATE_NOOP("Ondrava", "工具箱"));
    case HotkeyGroup::assistant:
        return hotkeyText(QT_TRANSLATE_NOOP("Ondrava", "助理"));
    }
    // Serves values outside the enumerators. With no default label above, a compiler can warn
    // about a new group that has no title.
    return {};
}

// The old grab goes before anything is decided, so each path that registers nothing leaves the
// feature without a key, and a changed combination does not leave the former one active.
std::optional<QString> HotkeyFeature::apply(HotkeyState &state) const
{
    HotkeyRegistrar *registrar = state.registrar();
    if (registrar)
        registrar->unregisterHotkey(id);
    const auto wanted = combo();
    const auto run = state.action(id);
    // A switched-off feature, or one without an action, holds no key.
    if (!isEnabled() || !wanted || !run) {
        // Removes an error left from an earlier attempt, which no longer applies once no key is
        // wanted.
        state.setError(id, std::nullopt);
        state.bump();
        return std::nullopt;
    }
    std::optional<QString> error;
    if (registrar) {
        for (const HotkeyFeature &other : all()) {
            if (other.id == id)
                continue;
            // Compares with what the registrar holds, not with the settings: a switched-off
            // feature keeps its stored combination but blocks nobody.
            if (registrar->registration(other.id) == wanted) {
                error = localizedText(QStringLiteral("%1 已用于「%2」，请换一个")).arg(wanted->display(), other.title);
                break;
            }
        }
    }
    if (!error) {
        if (!registrar)
            error = localizedText(QStringLiteral("%1 无法注册：全局快捷键需要 X11 会话")).arg(wanted->display());
        else if (!registrar->registerHotkey(id, *wanted, run))
            error = localizedText(QStringLiteral("%1 已被系统或其他应用占用，请换一个")).arg(wanted->display());
    }
    // The error is stored before the revision moves, so a listener woken by revisionChanged
    // already reads the new text.
    state.setError(id, error);
    state.bump();
    return error;
}

const QList<HotkeyFeature> &HotkeyFeature::all()
{
    // One table per language, since the titles are looked up when the table is made; a map
    // keeps the tables handed out in place.
    static std::map<QString, QList<HotkeyFeature>> tables;
    const QString language = currentLanguage();
    auto found = tables.find(language);
    if (found == tables.end()) {
        QList<HotkeyFeature> list;
        for (const Row &row : rows)
            list.append({QString::fromLatin1(row.id), hotkeyText(row.title), hotkeyText(row.subtitle),
                         KeyCombo{row.keysym, row.modifiers}, QString::fromLatin1(row.icon), row.group});
        found = tables.emplace(language, list).first;
    }
    return found->second;
}

// Gives a copy, or none for an unknown id. No row has an empty id, so looking up an idle
// recorder's empty id also gives none.
std::optional<HotkeyFeature> HotkeyFeature::byId(const QString &id)
{
    for (const HotkeyFeature &feature : all())
        if (feature.id == id)
            return feature;
    return std::nullopt;
}

// An empty function removes the entry. Nothing is registered here; the grab follows at the next
// apply.
void HotkeyState::setAction(const QString &id, std::function<void()> action)
{
    if (action)
        m_actions.insert(id, std::move(action));
    else
        m_actions.remove(id);
}

void HotkeyState::bump()
{
    ++m_revision;
    emit revisionChanged();
}

void HotkeyState::setError(const QString &id, const std::optional<QString> &text)
{
    // Edited as a copy and compared, so that setting the same text again, or clearing an absent
    // one, emits nothing.
    QVariantMap next = m_errors;
    if (text)
        next.insert(id, *text);
    else
        next.remove(id);
    if (next == m_errors)
        return;
    m_errors = next;
    emit errorsChanged();
}
