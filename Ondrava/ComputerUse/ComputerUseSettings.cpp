/*
 * Keeps the feature's on/off switch and the desktop's answer about permission, and turns both into
 * properties for the settings row. The switch is read once at construction and written through on
 * change. The permission is cached by ask(), which the first call of trusted() or subtitle()
 * triggers; from then on refresh() repeats the question and emits trustedChanged() only when an
 * answer differs.
 */
#include "ComputerUseSettings.h"

#include "AppLanguage.h"
#include "ComputerUseTools.h"

#include <QGuiApplication>

ComputerUseSettings::ComputerUseSettings(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_enabled(computerUseEnabled())
{
    // The cast gives null under a plain QCoreApplication, and then only explicit refresh() calls
    // update the answer.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
}

void ComputerUseSettings::setEnabled(bool enabled)
{
    // Stored before the comparison, because m_enabled is the value read at construction and the
    // stored one may have changed since.
    setComputerUseEnabled(enabled);
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void ComputerUseSettings::ask() const
{
    m_asked = true;
    // A missing callback counts as not trusted.
    m_trusted = m_deps.trusted && m_deps.trusted();
    m_unavailable = m_deps.unavailableReason ? m_deps.unavailableReason() : QString();
}

void ComputerUseSettings::refresh()
{
    // Nothing read yet: the first read asks.
    if (!m_asked)
        return;
    const bool trusted = m_trusted;
    const QString unavailable = m_unavailable;
    ask();
    // One signal covers both values, since subtitle depends on each of them and shares this
    // NOTIFY.
    if (trusted != m_trusted || unavailable != m_unavailable)
        emit trustedChanged();
}

bool ComputerUseSettings::trusted() const
{
    if (!m_asked)
        ask();
    return m_trusted;
}

QString ComputerUseSettings::subtitle() const
{
    if (!m_asked)
        ask();
    const QString text = localizedText(QStringLiteral(
        "你确认计划后，岚朵按步骤替你在其他 App 里填表、写字；遇到付款、密码、验证码会停下，按 Esc 随时停止。"));
    // Checked before the permission: where the agent cannot work at all, asking for the permission
    // would be pointless.
    if (!m_unavailable.isEmpty())
        return joinSentences({text, localizedText(m_unavailable) + localizedText(QStringLiteral("。"))});
    if (!m_trusted)
        return joinSentences({text, localizedText(QStringLiteral("需要先在「桌面权限」里开启辅助功能。"))});
    return text;
}

QVariantMap ComputerUseSettings::fillLabels() const
{
    QVariantMap out;
    if (!m_deps.fillLabels)
        return out;
    const QMap<QString, QString> labels = m_deps.fillLabels(currentLanguage());
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
