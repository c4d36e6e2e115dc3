#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Access to a folder the user chose for contacts, task lists or calendars, in the raw values
// the connectors use: 3 the folder can be used, 2 it exists but cannot, 0 it does not exist.
namespace FolderAccess {
inline constexpr int notDetermined = 0;
inline constexpr int denied = 2;
inline constexpr int granted = 3;

// `writable`: the folder must also take new files (task lists).
int status(const QString &path, bool writable = false);
} // namespace FolderAccess

// Asks the user for a folder; stands in for the system's access prompt.
class FolderChooser
{
public:
    virtual ~FolderChooser() = default;
    // The chosen folder, or nothing when the user cancelled. `preset` is shown first.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString preset) = 0;
};

// Never asks: every request is a refusal.
class NullFolderChooser : public FolderChooser
{
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString preset) override;
};

// The desktop's folder dialog, shown without blocking the event loop.
class DialogFolderChooser : public FolderChooser
{
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString preset) override;
};
