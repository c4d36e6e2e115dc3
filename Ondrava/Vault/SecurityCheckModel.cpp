/*
 * Turns the security report on the library into the summary, sections and counts the screen reads.
 * It reloads once when made and again after saves of the library's models. Each reload reads the
 * library anew, replaces all the results and emits changed last, so that bindings told of the
 * change read a finished set.
 */
#include "SecurityCheckModel.h"

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "DataStore.h"

#include <QDateTime>

SecurityCheckModel::SecurityCheckModel(VaultDeps services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    m_services.store->onSavesOf(AssetRepository::libraryModels(), this, [this] { reload(); });
    reload();
}

void SecurityCheckModel::reload()
{
    const AssetLibrary library = m_services.assets->library();
    const auto report = AssetSecurity::report(library.assets, library.relations, QDateTime::currentMSecsSinceEpoch());
    // Each count has its own tr call because %n takes one number per string; the two results then
    // fill %1 and %2.
    m_summary = tr("共 %1，发现 %2")
                    .arg(tr("%n 项资产", nullptr, int(library.assets.size())), tr("%n 个问题", nullptr, int(report.issueCount())));
    m_sections.clear();
    m_issueCount = report.issueCount();
    // One row per finding: a group of assets named by their own titles.
    auto row = [](const QList<Asset> &assets) {
        QStringList titles;
        for (const Asset &a : assets)
            titles << a.title;
        // The group must not be empty, as first() is read. The row carries the first asset's id,
        // while its title joins all of them, as in "A · B".
        return QVariantMap{{QStringLiteral("assetId"), assets.first().id}, {QStringLiteral("title"), titles.join(QStringLiteral(" \u00b7 "))}};
    };
    auto add = [this](const QString &title, const QVariantList &rows) {
        // A kind without findings gets no section.
        if (!rows.isEmpty())
            m_sections << QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
    };
    auto single = [&](const QList<Asset> &assets) {
        QVariantList rows;
        for (const Asset &a : assets)
            rows << row({a});
        return rows;
    };
    QVariantList reused, mutual;
    for (const auto &group : report.reused)
        reused << row(group);
    for (const auto &[a, b] : report.mutual)
        mutual << row({a, b});
    add(tr("弱密码"), single(report.weak));
    add(tr("重复使用的密码"), reused);
    add(tr("被依赖、但没有 2FA 的账号"), single(report.criticalWithout2fa));
    add(tr("互相依赖"), mutual);
    add(tr("一年以上没改过密码"), single(report.stale));
    m_unrated = report.unknown > 0 ? tr("另有 %n 个密码还没评估强度，下次保存后会有结果。", nullptr, report.unknown) : QString();
    emit changed();
}

QString SecurityCheckModel::askText() const
{
    return tr("帮我做一次账号安全体检，告诉我先处理什么");
}
