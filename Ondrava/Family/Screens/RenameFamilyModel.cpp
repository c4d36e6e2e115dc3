#include "RenameFamilyModel.h"

#include "DataStore.h"
#include "FamilyRecords.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"

RenameFamilyModel::RenameFamilyModel(FamilyHomeScreens *services, QObject *parent) : QObject(parent), m_services(services)
{
}

void RenameFamilyModel::setName(const QString &name)
{
    const QString clamped = FamilyTexts::clampName(name);
    if (clamped == m_name && clamped == name)
        return;
    m_name = clamped;
    emit nameChanged();
}

void RenameFamilyModel::appear()
{
    FamilyScreenEngine *engine = m_services ? m_services->deps().engine : nullptr;
    setName(engine ? engine->name() : QString());
}

void RenameFamilyModel::save()
{
    const QString name = m_name.trimmed();
    if (name.isEmpty() || !m_services)
        return;
    const FamilyHomeScreens::Deps &config = m_services->deps();
    if (DataStore *store = config.store) {
        const auto metas = store->all<FamilyMeta>();
        if (!metas.isEmpty())
            metas.first()->setName(name);
        else
            store->context().insert(std::make_shared<FamilyMeta>(name));
        // A failed save stays pending; the local value and the reload still happen.
        store->save();
    }
    if (config.engine) {
        config.engine->setLocal(QStringLiteral("familyName"), name);
        config.engine->familyChanged();
    }
    emit dismissRequested();
}
