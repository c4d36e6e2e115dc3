/*
 * Works out the me tab's texts and rows at each read from the settings, the record counts and the
 * hooks; apart from its inputs, only the list of routes is kept. Saves of the counted record types
 * and three settings signals lead to refresh(), whose single changed() makes the view read every
 * property again. Both row lists pass through rows(), which drops a row whose route is not
 * available, so they stay empty until setAvailableRoutes() has been called. A hook whose answer
 * changes by itself shows only after the next refresh().
 */
#include "MeScreenModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "AssetRecord.h"
#include "DataStore.h"
#include "Document.h"
#include "Memory.h"
#include "Person.h"
#include "Navigator.h"

#include <QCoreApplication>

namespace {

// The keys are Chinese literals, so they must be read as UTF-8 before the lookup; a Latin-1
// reading would garble them and match no translation.
QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

MeScreenModel::MeScreenModel(DataStore *store, UserPreferences *settings, Navigator *navigator, MeDeps deps,
                             QObject *parent)
    : QObject(parent), m_store(store), m_settings(settings), m_nav(navigator), m_deps(std::move(deps))
{
    if (m_store)
        // The counts of its rows.
        m_store->onSavesOf(DataStore::modelNames<Person, Document, AssetRecord, Memory>(), this, [this] { refresh(); });
    // These are the settings the header getters read. A getter that shows another setting needs
    // its own connection here, or the view keeps the old value until some other refresh.
    if (m_settings) {
        connect(m_settings, &UserPreferences::assistantNameChanged, this, &MeScreenModel::refresh);
        connect(m_settings, &UserPreferences::userNameChanged, this, &MeScreenModel::refresh);
        connect(m_settings, &UserPreferences::avatarChanged, this, &MeScreenModel::refresh);
    }
}

QString MeScreenModel::shownAssistantName(const QString &name)
{
    // The test is by value, so a name the user typed that equals a built-in one is translated as
    // well.
    if (UserPreferences::defaultAssistantNames().contains(name))
        return localizedText(QStringLiteral("岚朵"));
    return name;
}

QString MeScreenModel::assistantName() const
{
    return shownAssistantName(m_settings ? m_settings->assistantName() : QString());
}

QString MeScreenModel::ownerLine() const
{
    const QString user = m_settings ? m_settings->userName() : QString();
    // The name is filled in after the lookup, so one translated text serves every user and each
    // language can place the name where its grammar wants it.
    return user.isEmpty() ? text("你的分身") : text("%1的分身").arg(user);
}

int MeScreenModel::avatar() const
{
    return m_settings ? m_settings->avatar() : 0;
}

QString MeScreenModel::familyNotice() const
{
    // An unset hook, no value and an empty name all mean that there is no notice.
    const auto name = m_deps.familyRemovedFrom ? m_deps.familyRemovedFrom() : std::nullopt;
    if (!name || name->isEmpty())
        return {};
    // The family's own name, as its members wrote it: never looked up as a text to translate.
    return text("你已被移出家庭『%1』。家里的档案已作为副本保留在你的档案里。").arg(*name);
}

QString MeScreenModel::syncNotice() const
{
    const auto device = m_deps.syncRemovedBy ? m_deps.syncRemovedBy() : std::nullopt;
    if (!device || device->isEmpty())
        return {};
    // Erased data is mentioned only when the hook is set and says so; without it the plain removal
    // text is shown.
    if (m_deps.syncRemovalErased && m_deps.syncRemovalErased())
        return text("这台设备已被『%1』移出同步，这里的数据也按它的要求清除了").arg(*device);
    return text("这台设备已被『%1』移出同步").arg(*device);
}

QString MeScreenModel::dataSourceLine() const
{
    QStringList on;
    if (m_deps.healthImport && m_deps.healthImport())
        on << text("Apple 健康");
    if (m_deps.calendarRead && m_deps.calendarRead())
        on << text("日历");
    // With both sources on the line reads "Apple 健康 · 日历"; with one on, just its name; with none,
    // the hint to switch them on.
    return on.isEmpty() ? text("健康、日历，开启后岚朵更了解你的作息") : on.join(QStringLiteral(" · "));
}

QString MeScreenModel::connectorLine() const
{
    const QStringList names = m_deps.enabledConnectorNames ? m_deps.enabledConnectorNames() : QStringList();
    return names.isEmpty() ? text("通讯录、提醒事项，让岚朵帮你查信息、办事") : names.join(QStringLiteral(" · "));
}

// Titles arrive as untranslated keys, marked with QT_TRANSLATE_NOOP, and are looked up here;
// subtitles arrive already translated. A title passed through text() earlier would not fit the
// const char field.
QVariantList MeScreenModel::rows(const QList<Row> &rows) const
{
    QVariantList list;
    for (const Row &row : rows) {
        if (!m_routes.contains(QLatin1String(row.route)))
            continue;
        list << QVariantMap{{"title", text(row.title)}, {"subtitle", row.subtitle}, {"icon", row.icon},
                            {"trailing", row.trailing}, {"route", row.route}, {"objectName", row.objectName}};
    }
    return list;
}

QVariantList MeScreenModel::recordRows() const
{
    qint64 people = 0, documents = 0, assets = 0;
    if (m_store) {
        // The id is read through selfPerson without a check, so a caller that replaces the default
        // must pass a non-null one.
        const std::optional<qint64> self = m_deps.selfPerson->id();
        // The user's own record is not one of the relatives: of five people including the user,
        // the row shows 4, or 5 while no own id is known. Counts are held at zero or above, so a
        // negative result never reaches the row.
        people = std::max<qint64>(0, self ? m_store->context().count<Person>(Person::q(Person::f_id) != *self)
                                          : m_store->context().count<Person>());
        documents = std::max<qint64>(0, m_store->context().count<Document>());
        assets = std::max<qint64>(0, m_store->context().count<AssetRecord>());
    }
    return rows({
        {QT_TRANSLATE_NOOP("Ondrava", "个人"), text("昵称、真实姓名、身高、过敏、用药…"), "person.text.rectangle", {},
         "profile", "me-profile"},
        {QT_TRANSLATE_NOOP("Ondrava", "亲友"), text("家人资料、证件与生日"), "person.2", QString::number(people),
         "people", "me-people"},
        {QT_TRANSLATE_NOOP("Ondrava", "家庭"), m_deps.familySummary ? m_deps.familySummary() : QString(), "house", {},
         "family", "me-family"},
        {QT_TRANSLATE_NOOP("Ondrava", "档案库"), text("证件、车辆、房产、保险"), "folder", QString::number(documents),
         "vault", "me-vault"},
        {QT_TRANSLATE_NOOP("Ondrava", "数字资产"), text("账号、密码、钱包、API Key"), "key", QString::number(assets),
         "assets", "me-assets"},
    });
}

QVariantList MeScreenModel::assistantRows() const
{
    const qint64 memories = m_store ? std::max<qint64>(0, m_store->context().count<Memory>()) : 0;
    return rows({
        {QT_TRANSLATE_NOOP("Ondrava", "记忆"), text("查看、修改或让它忘记"), "brain", QString::number(memories),
         "memories", "me-memories"},
        {QT_TRANSLATE_NOOP("Ondrava", "性格与昵称"), {}, "face.smiling", {}, "persona", "me-persona"},
        {QT_TRANSLATE_NOOP("Ondrava", "权限中心"), text("决定它能自动做什么、哪些要先问你"), "lock.shield", {},
         "permissions", "me-permissions"},
        {QT_TRANSLATE_NOOP("Ondrava", "数据来源"), dataSourceLine(), "heart.text.square", {}, "dataSources",
         "me-data-sources"},
        {QT_TRANSLATE_NOOP("Ondrava", "连接器"), connectorLine(), "puzzlepiece.extension", {}, "connectors",
         "me-connectors"},
        {QT_TRANSLATE_NOOP("Ondrava", "操作记录"), text("它替你做过的每一件事"), "clock.arrow.circlepath", {}, "audit",
         "me-audit"},
    });
}

void MeScreenModel::setAvailableRoutes(const QStringList &routes)
{
    // The comparison includes the order, so the same routes in another order count as a change.
    if (m_routes == routes)
        return;
    m_routes = routes;
    emit changed();
}

void MeScreenModel::open(const QString &route)
{
    if (m_nav)
        m_nav->goTo(route);
}

void MeScreenModel::acknowledgeFamilyRemoval()
{
    if (m_deps.acknowledgeFamilyRemoval)
        m_deps.acknowledgeFamilyRemoval();
    // Comes after the hook, so that the view asks for the notice again once the acknowledgement
    // has been made; the other way round it would read the old state.
    refresh();
}

void MeScreenModel::acknowledgeSyncRemoval()
{
    if (m_deps.acknowledgeSyncRemoval)
        m_deps.acknowledgeSyncRemoval();
    refresh();
}

QString appVersion()
{
    // Read at each call, so a text made before the application sets its version stays at "v?".
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("v?") : QStringLiteral("v") + version;
}
