#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class BackupServices;

// The export sheet's state: the switch for images and files, the password typed twice, its
// problem and the size of the images that would travel.
class ExportBackupSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BackupServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool includeFiles READ includeFiles WRITE setIncludeFiles NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirm READ confirm WRITE setConfirm NOTIFY changed)
    // Empty when the passwords can be used.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool showProblem READ showProblem NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    // "约 1.2 MB，3 个文件" once the estimate has run, else empty.
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeTextChanged)

public:
    explicit ExportBackupSheetModel(QObject *parent = nullptr);

    BackupServices *services() const { return m_services; }
    void setServices(BackupServices *services);
    bool includeFiles() const { return m_includeFiles; }
    void setIncludeFiles(bool on);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString confirm() const { return m_confirm; }
    void setConfirm(const QString &text);
    QString problem() const;
    // Shown once typing has begun; a mismatch only once the second field has something in it,
    // not while the first is still being typed.
    bool showProblem() const;
    bool canExport() const { return problem().isEmpty(); }
    QString sizeText() const { return m_sizeText; }

    // The images of every record, whatever the switch says.
    Q_INVOKABLE void estimateSize();

signals:
    void servicesChanged();
    void changed();
    void sizeTextChanged();

private:
    QPointer<BackupServices> m_services;
    bool m_includeFiles = true;
    QString m_password;
    QString m_confirm;
    QString m_sizeText;
};
