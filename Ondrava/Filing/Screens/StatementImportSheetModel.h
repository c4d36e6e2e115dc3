#pragma once

#include "StatementFile.h"
#include "StatementPreviewModel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <memory>
#include <optional>

class FilingScreenServices;


// Reads one statement file off the GUI thread and shows what came of it: reading (with how far
// it is, and a way to stop it), the password prompt, a message, or the preview. The password
// lives only here, for one read. A sheet that goes away stops its read.
class StatementImportSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the filing flow or the data sources screen")
    // "reading", "password", "message" or "preview"
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool wrongPassword READ wrongPassword NOTIFY changed)
    Q_PROPERTY(bool canUnlock READ canUnlock NOTIFY changed)
    Q_PROPERTY(QString unlockText READ unlockText NOTIFY changed)
    Q_PROPERTY(StatementPreviewModel *preview READ preview NOTIFY changed)
    // The share of the file read so far, 0 to 1, while reading.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    StatementImportSheetModel(FilingScreenServices *services, QString file, QByteArray data, QObject *parent = nullptr);
    // A statement already read: the sheet shows its preview and reads nothing.
    StatementImportSheetModel(FilingScreenServices *services, QString file, const StatementImport &statement,
                              QObject *parent = nullptr);
    ~StatementImportSheetModel() override;

    QString face() const;
    QString message() const;
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool checking() const { return m_checking; }
    bool wrongPassword() const;
    bool canUnlock() const { return !m_password.isEmpty() && !m_checking; }
    QString unlockText() const;
    StatementPreviewModel *preview() const { return m_preview; }
    std::optional<StatementFile::Outcome> outcome() const { return m_outcome; }
    // How many reads were started (the first one and the unlocks).
    int reads() const { return m_reads; }

    // The first read; does nothing once there is an outcome or while it runs.
    Q_INVOKABLE void load();
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void dismiss();
    // Stops the read that runs and closes the sheet.
    Q_INVOKABLE void cancel();
    double progress() const { return m_fraction; }

signals:
    void changed();
    void progressChanged();
    void dismissRequested();

private:
    QCoro::Task<> read(std::optional<QString> password);
    void setOutcome(const StatementFile::Outcome &outcome);
    void pollProgress();

    QPointer<FilingScreenServices> m_services;
    QString m_file;
    QByteArray m_data;
    std::optional<StatementFile::Outcome> m_outcome;
    QString m_password;
    bool m_checking = false;
    bool m_loading = false;
    bool m_tooLarge = false;
    int m_reads = 0;
    StatementPreviewModel *m_preview = nullptr;
    // Shared with the worker that reads; the GUI polls it, the worker never calls back.
    std::shared_ptr<StatementProgress> m_progress;
    QTimer m_poll;
    double m_fraction = 0;
};
