#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The application's user defaults: one INI file in the configuration folder,
// shared by the whole program. Tests point it at a file of their own. Values are read and
// changed in memory; the file is written on a thread of its own (`sync` waits for it).
// Every AppDefaults on one file shares its values.
class AppDefaults
{
public:
    explicit AppDefaults(const QString &filePath);
    ~AppDefaults();
    AppDefaults(const AppDefaults &) = delete;
    AppDefaults &operator=(const AppDefaults &) = delete;

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;

    // A key that holds nothing, or holds something that is not a number, reads as 0.
    qint64 integer(const QString &key) const;
    bool boolean(const QString &key, bool fallback = false) const;
    QString string(const QString &key) const;
    QStringList stringList(const QString &key) const;
    QStringList allKeys() const;

    // Returns once every change made so far is in the file.
    void sync();
    QString filePath() const;

    class File;

private:
    std::shared_ptr<File> m_file;
};

// The process-wide user defaults, made on first use.
AppDefaults &appDefaults();

// Replaces the process-wide user defaults (tests, or a custom configuration path).
void setAppDefaultsFile(const QString &filePath);
