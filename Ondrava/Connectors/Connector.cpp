#include "Connector.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "FolderAccess.h"

#include <QDir>
#include <QPointer>

Connector::Connector(const QString &id, const QString &folderKey, const QString &defaultFolder, AppDefaults &defaults,
                     std::shared_ptr<FolderChooser> chooser, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_folderKey(folderKey)
    , m_defaultFolder(defaultFolder)
    , m_defaults(defaults)
    , m_chooser(chooser ? std::move(chooser) : std::make_shared<NullFolderChooser>())
{
}

Connector::~Connector() = default;

void Connector::load()
{
    m_switchOn = m_defaults.boolean(QStringLiteral("conn.") + m_id);
    m_status = systemStatus();
}

void Connector::setSwitchOn(bool on)
{
    m_defaults.setValue(QStringLiteral("conn.") + m_id, on);
    if (m_switchOn == on)
        return;
    m_switchOn = on;
    emit stateChanged();
}

QString connectorFolder(AppDefaults &defaults, const QString &key, const QString &fallbackName)
{
    const QString configured = defaults.string(key).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QDir(appDataDirectory()).filePath(fallbackName);
}

QString Connector::folder() const
{
    return connectorFolder(m_defaults, m_folderKey, m_defaultFolder);
}

void Connector::refreshStatus()
{
    const int now = systemStatus();
    if (now == m_status)
        return;
    m_status = now;
    emit stateChanged();
}

QCoro::Task<bool> Connector::chooseFolder()
{
    QPointer<Connector> self(this);
    std::shared_ptr<FolderChooser> chooser = m_chooser;
    const QString title = localizedText(QStringLiteral("选择「%1」文件夹")).arg(name());
    const auto chosen = co_await chooser->chooseFolder(title, folder());
    if (!self)
        co_return false;
    if (chosen && !chosen->trimmed().isEmpty()) {
        m_defaults.setValue(m_folderKey, chosen->trimmed());
        emit stateChanged();
    }
    refreshStatus();
    co_return m_status == FolderAccess::granted;
}

QCoro::Task<bool> Connector::turnOn()
{
    setSwitchOn(true);
    if (m_status == FolderAccess::granted) {
        refreshStatus();
        co_return m_status == FolderAccess::granted;
    }
    co_return co_await chooseFolder();
}
