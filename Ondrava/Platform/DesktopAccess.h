#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Seams over the desktop's interfaces for reading other applications and sending them
// input. The code above asks these interfaces; the backends live beside them
// (AT-SPI for the accessibility tree, X11 with XTest and libxdo for input) and a null
// backend reports "unavailable" where the desktop has neither.

// The application whose window is in front.
struct FrontApplication
{
    qint64 pid = 0;
    QString name;    // the window's class, as the desktop shows the application
    QString appId;   // the window's instance name, the closest thing to an application id
    quint64 window = 0;
};

// One element of another application's interface. Attribute names are the ones the
// rest of the program uses ("AXSelectedText", "AXValue", "AXTitle", "AXRole", …).
class AccessibleElement
{
public:
    virtual ~AccessibleElement() = default;
    virtual std::optional<QString> stringAttribute(const QString &name) const = 0;
    // Screen coordinates, origin at the top-left corner.
    virtual std::optional<QRect> frame() const = 0;
    // The element that labels this one, if the application says so.
    virtual std::shared_ptr<AccessibleElement> titleElement() const = 0;

    // The process the element belongs to; none when the application does not answer.
    virtual std::optional<qint64> processId() const { return std::nullopt; }
    // Whether its text can be written: an editable text element in its editable state.
    virtual bool isTextWritable() const { return false; }
    // Deletes the selected text, if any, and inserts `text` at the caret.
    virtual bool replaceSelection(const QString &text) { Q_UNUSED(text); return false; }
    // Replaces the whole text.
    virtual bool setContents(const QString &text) { Q_UNUSED(text); return false; }
};

// Keeps a subscription alive; dropping it ends the subscription.
using DesktopSubscription = std::shared_ptr<void>;

class AccessibilityInterface
{
public:
    virtual ~AccessibilityInterface() = default;
    virtual bool isAvailable() const = 0;
    virtual QString errorString() const = 0;
    // The element with keyboard focus in the application of the given process.
    virtual std::shared_ptr<AccessibleElement> focusedElement(qint64 pid) = 0;

    using FocusHandler = std::function<void(const std::shared_ptr<AccessibleElement> &element, qint64 pid)>;
    // Calls `handler` on the GUI thread with each element that gains the keyboard focus in
    // any other application, until the subscription is dropped; none where nothing can watch.
    virtual DesktopSubscription watchFocus(FocusHandler handler) { Q_UNUSED(handler); return {}; }
};

class SyntheticInputInterface
{
public:
    virtual ~SyntheticInputInterface() = default;
    virtual bool isAvailable() const = 0;
    virtual QString errorString() const = 0;
    virtual std::optional<FrontApplication> frontmostApplication() = 0;
    // The application whose copy the clipboard holds, where the desktop tells it: its process is
    // named on the window that owns the clipboard (GTK's) or on that window's client leader;
    // none for an owner that names nothing (xclip's, Qt's).
    virtual std::optional<FrontApplication> clipboardOwner() { return std::nullopt; }
    // Shift, Control, Alt or Super held right now.
    virtual bool modifiersHeld() = 0;
    // A key chord such as "ctrl+c" or "ctrl+shift+c" to the focused window.
    virtual bool sendKeyChord(const QString &chord) = 0;
    // Types the text into the focused window, whatever characters it holds.
    virtual bool typeText(const QString &text) = 0;
    // Asks for the window to become the active one (`_NET_ACTIVE_WINDOW`).
    virtual bool activateWindow(quint64 window) { Q_UNUSED(window); return false; }
    // Calls `changed` on the GUI thread each time another window becomes the active one,
    // until the subscription is dropped; none where nothing can watch.
    virtual DesktopSubscription watchFrontmost(std::function<void()> changed) { Q_UNUSED(changed); return {}; }
};

// The backends of this desktop: AT-SPI and X11 when they answer, else null ones.
std::unique_ptr<AccessibilityInterface> createDesktopAccessibility();
std::unique_ptr<SyntheticInputInterface> createDesktopSyntheticInput();

class NullAccessibility : public AccessibilityInterface
{
public:
    explicit NullAccessibility(QString reason);
    bool isAvailable() const override { return false; }
    QString errorString() const override { return m_reason; }
    std::shared_ptr<AccessibleElement> focusedElement(qint64) override { return {}; }

private:
    QString m_reason;
};

class NullSyntheticInput : public SyntheticInputInterface
{
public:
    explicit NullSyntheticInput(QString reason);
    bool isAvailable() const override { return false; }
    QString errorString() const override { return m_reason; }
    std::optional<FrontApplication> frontmostApplication() override { return std::nullopt; }
    bool modifiersHeld() override { return false; }
    bool sendKeyChord(const QString &) override { return false; }
    bool typeText(const QString &) override { return false; }

private:
    QString m_reason;
};
