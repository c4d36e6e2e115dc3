#pragma once

#include "DesktopAccess.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class SelectionCapture;

// What the application hands the field watcher.
struct FieldWatcherDeps
{
    // "autofill.watchFields", the autofill hotkey's switch, the accessibility bus.
    std::function<bool()> watchFields;
    std::function<bool()> hotkeyEnabled;
    std::function<bool()> trusted;
    // Under Wayland no other application's field can be read or written.
    std::function<bool()> waylandSession;
    // The fill panel with document numbers only.
    std::function<void()> openPanel;
    // The desktop whose focus is followed; none watches nothing.
    std::shared_ptr<SelectionCapture> desktop;
};

// Follows the keyboard focus in the application in front and floats a "从档案填入" button
// beside a text field whose texts ask for an identity-document number. It never reads or
// changes the field's contents.
class FieldWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    static constexpr int ButtonWidth = 132;
    static constexpr int ButtonHeight = 34;

    explicit FieldWatcher(FieldWatcherDeps deps, QObject *parent = nullptr);
    ~FieldWatcher() override;

    // Starts or stops watching after the switches, the permission or the session changed.
    Q_INVOKABLE void refresh();
    bool isWatching() const { return m_watching; }
    QQuickWindow *button() const { return m_button; }

    // The button's window beside a field whose frame is in the desktop's pixels, origin top left.
    static QRect buttonFrame(const QRect &field, qreal devicePixelRatio);
    // Whether one of the field's texts names an identity-document number.
    static bool asksForDocumentNumber(const QStringList &hints);

    // The element that has the focus now, in the watched application.
    void focusChanged(const std::shared_ptr<AccessibleElement> &element);
    // Follows the application in front.
    void attach();
    Q_INVOKABLE void buttonTapped();

private:
    void start();
    void stop();
    void showButton(const QRect &field);
    void hideButton();

    FieldWatcherDeps m_deps;
    bool m_watching = false;
    std::optional<qint64> m_observedPid;
    DesktopSubscription m_focus;
    DesktopSubscription m_activation;
    QPointer<QQuickWindow> m_button;
};
