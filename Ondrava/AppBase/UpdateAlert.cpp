/*
 * Keeps at most one pending offer of a newer version and acts on the user's answer to it. Both
 * check functions await an UpdateChecker and pass an offer to present() together with that
 * checker, and the pair is held until download() or later() ends the dialog through close(). The
 * checker stays with the offer because detail() needs its installed version and later() records
 * the snooze through it.
 */
#include "UpdateAlert.h"

#include "AppLanguage.h"
#include "Toasts.h"
#include "UsagePing.h"

#include <QDesktopServices>
#include <QPointer>

UpdateAlert::UpdateAlert(const AppWindows &windows)
    : m_windows(windows), m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

QString UpdateAlert::message() const
{
    return m_offer ? localizedText(QStringLiteral("发现新版本 %1")).arg(m_offer->version) : QString();
}

QString UpdateAlert::detail() const
{
    return m_checker ? localizedText(QStringLiteral("当前版本 %1")).arg(m_checker->installed()) : QString();
}

void UpdateAlert::present(const UpdateOffer &offer, std::shared_ptr<UpdateChecker> checker)
{
    // A refused offer is dropped, not queued, so it appears again only if a later check finds it.
    if (m_offer || !m_windows.mainWindowShown())
        return;
    m_offer = offer;
    m_checker = std::move(checker);
    emit changed();
}

void UpdateAlert::download()
{
    if (!m_offer)
        return;
    // Copied before close(), which resets m_offer and the URL inside it.
    const QUrl url = m_offer->url;
    close();
    // The manifest parser only lets https pages through; checked again where it is opened.
    if (url.scheme() == QLatin1String("https") && m_openUrl)
        m_openUrl(url);
}

void UpdateAlert::later()
{
    if (!m_offer)
        return;
    // The snooze has to come before close(), which drops both the checker and the version.
    if (m_checker)
        m_checker->snooze(m_offer->version);
    close();
}

void UpdateAlert::close()
{
    m_offer.reset();
    m_checker.reset();
    emit changed();
}

QCoro::Task<void> checkForUpdatesNow(UpdateAlert *alert, Toasts &toasts)
{
    // The alert may be destroyed while the answer is awaited; the guarded pointer is then null
    // where the raw one would dangle.
    QPointer<UpdateAlert> shown(alert);
    auto checker = std::make_shared<UpdateChecker>(makeUpdateChecker());
    const auto result = co_await checker->check(true);
    switch (result.outcome) {
    case UpdateChecker::Outcome::Offer:
        if (shown)
            shown->present(*result.offer, checker);
        break;
    case UpdateChecker::Outcome::UpToDate:
        toasts.show(localizedText(QStringLiteral("已是最新版本")));
        break;
    case UpdateChecker::Outcome::Failed:
        toasts.show(result.configured ? localizedText(QStringLiteral("检查更新失败，请稍后再试"))
                                      : localizedText(QStringLiteral("尚未设置更新服务地址，无法检查更新")));
        break;
    }
}

QCoro::Task<void> checkForUpdatesAutomatically(UpdateAlert *alert)
{
    QPointer<UpdateAlert> shown(alert);
    auto checker = std::make_shared<UpdateChecker>(makeUpdateChecker());
    const auto result = co_await checker->check(false);
    if (result.outcome == UpdateChecker::Outcome::Offer && shown)
        shown->present(*result.offer, checker);
}
