#include "PersonFamilyMenuModel.h"

#include "DataStore.h"
#include "Document.h"
#include "FamilyScreenEngine.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"

using FamilyTexts::text;

PersonFamilyMenuModel::PersonFamilyMenuModel(FamilyHomeScreens *services, qint64 personId, QObject *parent)
    : QObject(parent), m_services(services), m_engine(services ? services->deps().engine : nullptr),
      m_personId(personId)
{
    if (m_engine) {
        connect(m_engine, &FamilyScreenEngine::changed, this, &PersonFamilyMenuModel::reload);
        connect(m_engine, &FamilyScreenEngine::peersChanged, this, &PersonFamilyMenuModel::refreshOldDevices);
    }
    if (services && services->deps().store)
        connect(services->deps().store, &DataStore::didSave, this, &PersonFamilyMenuModel::reload);
    reload();
    refreshOldDevices();
}

void PersonFamilyMenuModel::reload()
{
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    const auto person = store && m_personId ? store->person(m_personId) : nullptr;
    m_shown = false;
    m_inFamily = false;
    m_name.clear();
    m_docCount = 0;
    if (person && m_engine) {
        m_name = person->name();
        m_inFamily = person->inFamily();
        // A member's own profile is never moved from here.
        m_shown = (m_inFamily || m_engine->isEnabled()) && !m_engine->memberOf(*person);
        m_docCount = store->context().count<Document>(Document::q(Document::f_personId) == m_personId);
    }
    emit changed();
}

void PersonFamilyMenuModel::refreshOldDevices()
{
    m_oldDevices = FamilyHomeScreens::oldDeviceRows(m_engine ? m_engine->peers() : QList<SyncPeer>());
    emit oldDevicesChanged();
}

QString PersonFamilyMenuModel::itemText() const
{
    return m_inFamily ? text("移回私人") : text("放进家庭");
}

QString PersonFamilyMenuModel::moveOutTitle() const
{
    return FamilyTexts::fill("把%@移回私人？", {m_name});
}

QString PersonFamilyMenuModel::moveOutMessage() const
{
    return FamilyTexts::fill("%@会从家庭里移除，家里其他人将看不到他。已经同步到他们设备上的内容无法收回。", {m_name});
}

QString PersonFamilyMenuModel::moveInTitle() const
{
    return FamilyTexts::count("把%@和他的 %n 份证件放进家庭『%@』？", m_docCount,
                              {m_name, m_engine ? m_engine->name() : QString()});
}

void PersonFamilyMenuModel::moveOut()
{
    if (!m_engine || !m_services)
        return;
    const FamilyHomeScreens::Deps &config = m_services->deps();
    std::shared_ptr<Person> copy;
    try {
        copy = m_engine->moveOut(m_personId);
    } catch (...) {
        config.toasts->show(text("没有成功：") + m_engine->errorText(std::current_exception()));
        return;
    }
    // The calls below may end this model's view: keep what they need first.
    const auto go = config.go;
    const auto back = config.back;
    Toasts *toasts = config.toasts;
    QPointer<FamilyScreenEngine> engine = m_engine;
    engine->familyChanged();
    toasts->show(text("已移回私人"));
    if (back)
        back();
    if (copy && go)
        go(QStringLiteral("person"), copy->id(), {});
}

void PersonFamilyMenuModel::moveIn()
{
    if (!m_engine || !m_services || !canMoveIn())
        return;
    DataStore *store = m_services->deps().store;
    const auto person = store ? store->person(m_personId) : nullptr;
    if (!person)
        return;
    const QString familyName = m_engine->name();
    Toasts *toasts = m_services->deps().toasts;
    m_engine->shareExisting({person});
    m_engine->familyChanged();
    toasts->show(FamilyTexts::fill("已放进家庭『%@』", {familyName}));
    emit moveInDone();
}
