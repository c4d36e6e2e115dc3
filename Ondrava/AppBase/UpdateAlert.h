#pragma once

#include "AppWindows.h"
#include "UpdateChecker.h"

#include <QObject>

#include <functional>
#include <memory>

class Toasts;

// The offer of a newer version, shown as a dialog over the main window. One at a time.
class UpdateAlert : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)

public:
    // `windows`: an offer shows only while the main window is on screen to carry it.
    explicit UpdateAlert(const AppWindows &windows = AppWindows::none());

    bool showing() const { return bool(m_offer); }
    QString message() const;
    QString detail() const;

    // Opens a download page; the default hands it to the desktop.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // Shows the offer unless one is already shown or no window can carry it.
    void present(const UpdateOffer &offer, std::shared_ptr<UpdateChecker> checker);

    Q_INVOKABLE void download();
    Q_INVOKABLE void later();

signals:
    void changed();

private:
    void close();

    std::optional<UpdateOffer> m_offer;
    std::shared_ptr<UpdateChecker> m_checker;
    const AppWindows &m_windows;
    std::function<void(const QUrl &)> m_openUrl;
};

// The check that the settings row starts: the offer in `alert`, or a short message through `toasts`.
// An alert gone before the answer shows nothing.
QCoro::Task<void> checkForUpdatesNow(UpdateAlert *alert, Toasts &toasts);
// The launch sequence's check: shows an offer, says nothing otherwise.
QCoro::Task<void> checkForUpdatesAutomatically(UpdateAlert *alert);
