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
    // The chosen folder, or nothing when the user cancelled. `preset` is shown first. A folder
    // no calendar, contacts or task list may use (the data folder, see ChosenFiles) is refused:
    // the user is told why, and it ends as a cancel.
    QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString preset);

protected:
    // The folder the user picked, or nothing.
    virtual QCoro::Task<std::optional<QString>> askFolder(QString title, QString preset) = 0;
    // Tells the user why the picked folder cannot be used; ends when the user has seen it.
    virtual QCoro::Task<void> tellRefusal(QString title, QString text) = 0;
};

// Never asks: every request is a refusal.
class NullFolderChooser : public FolderChooser
{
protected:
    QCoro::Task<std::optional<QString>> askFolder(QString title, QString preset) override;
    QCoro::Task<void> tellRefusal(QString title, QString text) override;
};

// The desktop's folder dialog, shown without blocking the event loop; a refusal in a message
// box over the window.
class DialogFolderChooser : public FolderChooser
{
protected:
    QCoro::Task<std::optional<QString>> askFolder(QString title, QString preset) override;
    QCoro::Task<void> tellRefusal(QString title, QString text) override;
};
