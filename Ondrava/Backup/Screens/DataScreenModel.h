#pragma once

#include "EncryptedBackup.h"

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

class BackupServices;

// The data screen: exporting an encrypted backup, restoring one (or a plain backup
// document), wiping every record. One flow at a time; while one runs the rows are disabled
// and `working` shows its progress. Temporary copies live in a private folder (0700) that is
// removed when the flow or sheet that made it ends. Outlives the screen, so a flow that is
// running when the user leaves still ends properly.
class DataScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool syncOn READ syncOn NOTIFY syncOnChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY syncOnChanged)
    Q_PROPERTY(QString working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(BackupServices *services READ services CONSTANT)

    Q_PROPERTY(bool exportSheetOpen READ exportSheetOpen NOTIFY exportSheetOpenChanged)
    // A finished package waits for the save dialog.
    Q_PROPERTY(bool exportReady READ exportReady NOTIFY exportReadyChanged)
    // Where the save dialog proposes to put it.
    Q_PROPERTY(QUrl exportTarget READ exportTarget NOTIFY exportReadyChanged)

    Q_PROPERTY(bool passwordSheetOpen READ passwordSheetOpen NOTIFY passwordSheetChanged)
    Q_PROPERTY(bool unlocking READ unlocking NOTIFY passwordSheetChanged)
    Q_PROPERTY(QString unlockError READ unlockError NOTIFY passwordSheetChanged)

    Q_PROPERTY(bool previewOpen READ previewOpen NOTIFY previewChanged)
    Q_PROPERTY(QString previewLine READ previewLine NOTIFY previewChanged)
    // [{label, count}] of the counts above 0.
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY previewChanged)

    // The picked plain file waits for the restore choice.
    Q_PROPERTY(bool restoreChoiceOpen READ restoreChoiceOpen NOTIFY restoreChoiceOpenChanged)
    Q_PROPERTY(bool confirmWipe READ confirmWipe WRITE setConfirmWipe NOTIFY confirmWipeChanged)
    Q_PROPERTY(bool confirmWipeEverywhere READ confirmWipeEverywhere WRITE setConfirmWipeEverywhere NOTIFY
                   confirmWipeChanged)

public:
    // A plain file larger than this is no backup document and is refused unread.
    static constexpr qint64 maxPlainFileBytes = 512LL * 1024 * 1024;

    explicit DataScreenModel(BackupServices *services, QObject *parent = nullptr);
    ~DataScreenModel() override;

    BackupServices *services() const { return m_services; }
    bool syncOn() const;
    QString headerText() const;
    QString working() const { return m_working; }
    bool busy() const { return m_busy; }
    bool exportSheetOpen() const { return m_exportSheetOpen; }
    bool exportReady() const { return !m_exportFile.isEmpty(); }
    QUrl exportTarget() const;
    bool passwordSheetOpen() const { return m_passwordSheetOpen; }
    bool unlocking() const { return m_unlocking; }
    QString unlockError() const { return m_unlockError; }
    bool previewOpen() const { return m_manifest.has_value(); }
    QString previewLine() const;
    QVariantList previewRows() const;
    bool restoreChoiceOpen() const { return m_pending != nullptr; }
    bool confirmWipe() const { return m_confirmWipe; }
    void setConfirmWipe(bool on);
    bool confirmWipeEverywhere() const { return m_confirmWipeEverywhere; }
    void setConfirmWipeEverywhere(bool on);

    // "velmor-backup-YYYY-MM-DD.velmor" of a local day.
    static QString exportName(const QDate &day);
    // The preview's rows of a manifest: label and count, only counts above 0.
    static QVariantList rowsOf(const EncryptedBackup::Manifest &manifest);

    // Export: the owner check, then the sheet; its confirmation; the save dialog's answer.
    Q_INVOKABLE void requestExport();
    Q_INVOKABLE void closeExportSheet();
    Q_INVOKABLE void startExport(bool includeFiles, const QString &password);
    // Copies the finished package to `target` on a worker, a flow of its own, and removes the
    // temporary one. The copy is written beside the target and takes its name only once whole
    // (QSaveFile). A target in the data folder (see ChosenFiles), or an existing file the user
    // did not confirm replacing (`replace`), is refused with the reason and the save dialog
    // comes again over the same package.
    Q_INVOKABLE void saveExport(const QUrl &target, bool replace = false);
    Q_INVOKABLE void discardExport();

    // Import: the picked file, the password sheet, the preview and the restore choice.
    Q_INVOKABLE void pickFile(const QUrl &file);
    Q_INVOKABLE void unlock(const QString &password);
    // The user types again: the last try's error goes.
    Q_INVOKABLE void clearUnlockError();
    Q_INVOKABLE void closePasswordSheet();
    Q_INVOKABLE void restoreEncrypted(bool onlyThisDevice);
    Q_INVOKABLE void closePreview();
    Q_INVOKABLE void restorePending(bool onlyThisDevice);
    Q_INVOKABLE void cancelPending();

    Q_INVOKABLE void wipe(bool onlyThisDevice);

signals:
    void syncOnChanged();
    void workingChanged();
    void busyChanged();
    void exportSheetOpenChanged();
    void exportReadyChanged();
    void passwordSheetChanged();
    void previewChanged();
    void restoreChoiceOpenChanged();
    void confirmWipeChanged();

private:
    QCoro::Task<void> runExport(bool includeFiles, QString password);
    QCoro::Task<void> runSaveExport(QString path);
    QCoro::Task<void> runPick(QString path, int pick);
    QCoro::Task<void> runUnlock(QString password);
    QCoro::Task<void> runEncryptedRestore(bool onlyThisDevice);
    // A plain backup document, read and decoded before the user is asked to replace anything.
    struct PendingRestore;
    QCoro::Task<void> runPlainRestore(std::shared_ptr<PendingRestore> pending, bool onlyThisDevice);
    // A restore's first steps: the device leaves its sync circle when the restore keeps to it,
    // then the family clear is scheduled; false when the screen went away meanwhile.
    QCoro::Task<bool> beginRestore(bool onlyThisDevice);
    // The family circle is dropped around every restore (the family clear's two steps).
    // `wipe`: the family circle is told to erase the family's data on the user's other devices
    // too; by default that follows whether the personal circle stays on.
    QCoro::Task<void> beginFamilyClear(std::optional<bool> wipe = std::nullopt);
    QCoro::Task<void> endFamilyClear();
    QCoro::Task<void> runWipe(bool onlyThisDevice);

    // Starts a flow when none runs; false otherwise.
    bool beginFlow(const QString &working);
    void endFlow();
    void setWorking(const QString &text);
    // The running flow's progress report, for its worker: shows a text unless that flow has
    // ended or the model is gone meanwhile. Workers hold this, never the model.
    std::function<void(const QString &)> progressReport() const;
    void showProgress(int generation, const QString &text);
    void dropImport();
    void toast(const QString &text) const;
    void afterReplacement();

    class ProgressRelay;
    std::shared_ptr<ProgressRelay> m_progress;
    QPointer<BackupServices> m_services;
    QString m_working;
    bool m_busy = false;
    int m_generation = 0;
    int m_pick = 0; // the latest picked file's turn

    bool m_exportSheetOpen = false;
    std::shared_ptr<QTemporaryDir> m_exportDir;
    QString m_exportFile;
    QStringList m_exportSkipped;

    // The picked backup's private copy, its password and manifest once unlocked.
    std::shared_ptr<QTemporaryDir> m_importDir;
    QString m_importFile;
    bool m_passwordSheetOpen = false;
    bool m_unlocking = false;
    QString m_unlockError;
    QString m_password;
    std::optional<EncryptedBackup::Manifest> m_manifest;

    std::shared_ptr<PendingRestore> m_pending;
    bool m_confirmWipe = false;
    bool m_confirmWipeEverywhere = false;
};
