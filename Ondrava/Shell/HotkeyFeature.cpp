#include "HotkeyFeature.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QHash>
#include <QKeySequence>

#include <map>

namespace {

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

QHash<QString, std::function<void()>> &actions()
{
    static QHash<QString, std::function<void()>> table;
    return table;
}

struct Row
{
    const char *id;
    const char *title;
    const char *subtitle;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *icon;
};

// Alt stands for the option key and Super for the command key.
const Row rows[] = {
    {"launcher", QT_TRANSLATE_NOOP("Ondrava", "应用启动器"), QT_TRANSLATE_NOOP("Ondrava", "搜索并打开这台电脑上的所有应用"),
     Qt::Key_L, Qt::AltModifier | Qt::MetaModifier, "square.grid.3x3"},
    {"globalSearch", QT_TRANSLATE_NOOP("Ondrava", "全局搜索"),
     QT_TRANSLATE_NOOP("Ondrava", "在任何 App 里搜档案、亲友、记忆、对话和提醒"), Qt::Key_K,
     Qt::AltModifier | Qt::MetaModifier, "magnifyingglass"},
    {"menuBar", QT_TRANSLATE_NOOP("Ondrava", "菜单栏工具条"),
     QT_TRANSLATE_NOOP("Ondrava", "打开托盘里的岚朵：今日简报、即将到来和快捷功能；托盘图标看不到时在屏幕顶部显示"),
     Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "menubar.rectangle"},
    {"calendar", QT_TRANSLATE_NOOP("Ondrava", "日历"),
     QT_TRANSLATE_NOOP("Ondrava", "农历、节气、中美节假日与调休，叠加提醒、生日和证件到期"), Qt::Key_C,
     Qt::ControlModifier | Qt::AltModifier, "calendar"},
    {"clipboard", QT_TRANSLATE_NOOP("Ondrava", "剪贴板历史"),
     QT_TRANSLATE_NOOP("Ondrava", "最近复制过的文字、链接、图片和文件，回车粘贴"), Qt::Key_V,
     Qt::ControlModifier | Qt::AltModifier, "doc.on.clipboard"},
    {"formatter", QT_TRANSLATE_NOOP("Ondrava", "JSON / YAML 格式化"),
     QT_TRANSLATE_NOOP("Ondrava", "美化、压缩、校验并互相转换，只在本机处理"), Qt::Key_J,
     Qt::ControlModifier | Qt::AltModifier, "curlybraces"},
    {"markdown", QT_TRANSLATE_NOOP("Ondrava", "Markdown 渲染器"), QT_TRANSLATE_NOOP("Ondrava", "边写边看排版效果，只在本机处理"),
     Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, "text.document"},
    {"calculator", QT_TRANSLATE_NOOP("Ondrava", "计算器"), QT_TRANSLATE_NOOP("Ondrava", "随手算，显示计算过程，保留历史记录"),
     Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier, "plus.forwardslash.minus"},
    {"quickAsk", QT_TRANSLATE_NOOP("Ondrava", "随手问"), QT_TRANSLATE_NOOP("Ondrava", "在任何 App 里呼出输入框，自动带上选中的文字"),
     Qt::Key_Space, Qt::AltModifier, "sparkles"},
    {"autoFill", QT_TRANSLATE_NOOP("Ondrava", "表单速填"),
     QT_TRANSLATE_NOOP("Ondrava", "把证件号码、手机号等填进当前输入框（需验证身份）"), Qt::Key_Space,
     Qt::AltModifier | Qt::MetaModifier, "person.text.rectangle"},
};

} // namespace

bool HotkeyFeature::isEnabled() const
{
    const QVariant value = appDefaults().value(QStringLiteral("hotkey.") + id + QStringLiteral(".enabled"));
    // QSettings hands INI Booleans back as the texts "true" and "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString stored = value.toString();
    return stored != QLatin1String("false");
}

std::optional<KeyCombo> HotkeyFeature::combo() const
{
    const QVariant stored = appDefaults().value(QStringLiteral("hotkey.") + id + QStringLiteral(".combo"));
    if (stored.toString() == QLatin1String("none"))
        return std::nullopt;
    return releaseDefault;
}

std::function<void()> HotkeyFeature::action() const
{
    return actions().value(id);
}

std::optional<QString> HotkeyFeature::apply() const
{
    HotkeyState &state = HotkeyState::shared();
    HotkeyRegistrar *registrar = state.registrar();
    if (registrar)
        registrar->unregisterHotkey(id);
    const auto wanted = combo();
    const auto run = action();
    // A feature whose code is not there yet holds no key for nothing.
    if (!isEnabled() || !wanted || !run) {
        state.setError(id, std::nullopt);
        state.bump();
        return std::nullopt;
    }
    std::optional<QString> error;
    if (registrar) {
        for (const HotkeyFeature &other : all()) {
            if (other.id == id)
                continue;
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
            list.append({QString::fromLatin1(row.id), text(row.title), text(row.subtitle),
                         KeyCombo{row.key, row.modifiers}, QString::fromLatin1(row.icon)});
        found = tables.emplace(language, list).first;
    }
    return found->second;
}

std::optional<HotkeyFeature> HotkeyFeature::byId(const QString &id)
{
    for (const HotkeyFeature &feature : all())
        if (feature.id == id)
            return feature;
    return std::nullopt;
}

void HotkeyFeature::setAction(const QString &id, std::function<void()> action)
{
    actions().insert(id, std::move(action));
}

HotkeyState &HotkeyState::shared()
{
    static HotkeyState *state = new HotkeyState;
    return *state;
}

void HotkeyState::bump()
{
    ++m_revision;
    emit revisionChanged();
}

void HotkeyState::setError(const QString &id, const std::optional<QString> &text)
{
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

void HotkeyState::setRegistrar(std::shared_ptr<HotkeyRegistrar> registrar)
{
    m_registrar = std::move(registrar);
}
