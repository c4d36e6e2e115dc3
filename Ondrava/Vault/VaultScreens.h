#pragma once

#include "VaultDeps.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "AssetDetailModel.h"
#include "AssetEditorModel.h"
#include "AssetGraphModel.h"
#include "AssetLibraryModel.h"
#include "AssetSettingsModel.h"
#include "SecurityCheckModel.h"
#include "VaultUnlockModel.h"

// Makes the view models of the vault screens; each screen owns what it asks for.
class VaultScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    explicit VaultScreens(VaultDeps services, QObject *parent = nullptr);

    // Begins reading the library for the screen about to be made, so that the read runs while
    // its page is made rather than after; the next library() of this turn shows it.
    Q_INVOKABLE void prepareLibrary();
    Q_INVOKABLE AssetLibraryModel *library(QObject *owner);
    Q_INVOKABLE AssetDetailModel *detail(qint64 assetId, QObject *owner);
    Q_INVOKABLE AssetEditorModel *editor(qint64 assetId, QObject *owner);
    Q_INVOKABLE AssetSettingsModel *settings(QObject *owner);
    Q_INVOKABLE SecurityCheckModel *security(QObject *owner);
    Q_INVOKABLE AssetGraphModel *graph(QObject *owner);
    Q_INVOKABLE VaultUnlockModel *unlockSheet(VaultPrompt *prompt, QObject *owner);
    // Estimated strength in bits, for the strength lines.
    Q_INVOKABLE double strengthOf(const QString &password) const;

    const VaultDeps &services() const { return m_services; }

private:
    VaultDeps m_services;
    std::optional<QFuture<AssetLibraryModel::Loaded>> m_preparedLibrary;
};
