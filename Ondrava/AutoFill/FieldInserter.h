#pragma once

#include "DesktopAccess.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SelectionCapture;

// Puts text into the focused field of another application: through the accessibility
// interface, else typed (and checked), else pasted with the clipboard put back; without
// accessibility, without a target or when the target is not in front it only copies, marked
// so clipboard managers skip it, and clears the copy after a minute.
class FieldInserter
{
public:
    struct Target
    {
        std::optional<qint64> pid;
        std::optional<QString> appName;
        std::shared_ptr<AccessibleElement> element;
        bool isSecure = false;
        // The application as it was in front: its window to bring back, its kind for the paste keys.
        std::optional<FrontApplication> app;
    };

    // `failed`: nothing reached the field and there was no clipboard to leave the text on.
    enum class Outcome { inserted, typed, pasted, copied, failed };

    // Every pause of a delivery; tests shorten them.
    struct Timing
    {
        int activationPauseMs = 120;
        int frontLooks = 20;
        int frontLookMs = 50;
        double modifierSeconds = 0.4;
        int typingChecks = 10;
        int typingCheckMs = 80;
        double historyHoldSeconds = 1.5;
        int restorePauseMs = 400;
        double clearSeconds = 60;
    };

    // The longest text ever typed or set.
    static constexpr int MaxCharacters = 4096;

    // Over the desktop's selection backends, which must outlive it.
    explicit FieldInserter(SelectionCapture &desktop) : m_desktop(desktop) {}

    Target currentTarget();
    // Through the accessibility interface only; never into a password box, never over a
    // field that already holds text as a whole.
    static bool insert(const QString &text, const std::shared_ptr<AccessibleElement> &element);
    QCoro::Task<Outcome> deliver(QString text, Target target);
    QCoro::Task<Outcome> deliver(QString text, Target target, Timing timing);
    // Whether a delivery reaches the field itself; else it only copies. The accessibility bus
    // stands for the permission to read and write other applications.
    bool trusted();

    // Ctrl+V (Ctrl+Shift+V in a terminal) into the application in front, clipboard restored after;
    // false, with no key sent, when there is no clipboard to paste from.
    QCoro::Task<bool> pasteWithCommandV(QString text, std::optional<FrontApplication> app = std::nullopt);
    QCoro::Task<bool> pasteWithCommandV(QString text, std::optional<FrontApplication> app, Timing timing);
    static bool typingTookEffect(const QString &text, const std::optional<QString> &before,
                                 const std::optional<QString> &after);

    // What may reach a field: at most `MaxCharacters`, no control characters, line breaks only
    // in a multi-line field and spaces elsewhere, so no Return submits a form and no Tab moves on.
    static QString preparedText(const QString &text, bool multiLine);
    static bool isMultiLine(const std::shared_ptr<AccessibleElement> &element);

private:
    bool targetInFront(const Target &target);

    SelectionCapture &m_desktop;
};
