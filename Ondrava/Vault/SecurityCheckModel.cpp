#include "SecurityCheckModel.h"

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "DataStore.h"

#include <QDateTime>

SecurityCheckModel::SecurityCheckModel(VaultServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(m_services.store, &DataStore::didSave, this, &SecurityCheckModel::reload);
    reload();
}

void SecurityCheckModel::reload()
{
    const AssetLibrary library = m_services.assets->library();
    const auto report = AssetSecurity::report(library.assets, library.relations, QDateTime::currentMSecsSinceEpoch());
    m_summary = tr("共 %1，发现 %2")
                    .arg(tr("%n 项资产", nullptr, int(library.assets.size())), tr("%n 个问题", nullptr, int(report.issueCount())));
    m_sections.clear();
    auto names = [](const QList<Asset> &assets) {
        QVariantList out;
        for (const Asset &a : assets)
            out << QVariantMap{{QStringLiteral("assetId"), a.id}, {QStringLiteral("title"), a.displayName()}};
        return out;
    };
    auto add = [this](const QString &title, const QVariantList &items) {
        if (!items.isEmpty())
            m_sections << QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("items"), items}};
    };
    add(tr("弱密码"), names(report.weak));
    for (const auto &group : report.reused)
        add(tr("使用相同密码"), names(group));
    add(tr("被其他账号依赖、但没记录 2FA"), names(report.criticalWithout2fa));
    for (const auto &[a, b] : report.mutual)
        add(tr("互相依赖（可能同时失守）"), names({a, b}));
    add(tr("一年以上没改过密码"), names(report.stale));
    emit changed();
}
