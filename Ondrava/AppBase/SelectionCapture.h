#pragma once

#include "DesktopAccess.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>


// Reads the text selected in the application in front, and types text into it: through
// the accessibility tree first, then the X11 primary selection, then a simulated copy
// whose clipboard change is undone afterwards.
class SelectionCapture
{
public:
    struct Result
    {
        std::optional<QString> appName;
        std::optional<QString> bundleId;
        std::optional<QString> text;
        bool operator==(const Result &) const = default;
    };

    // One entry per clipboard item (Qt's clipboard has one), each a list of (format, data).
    using Snapshot = QList<QList<QPair<QString, QByteArray>>>;

    // The backends; the desktop's own unless a test hands in others.
    static void setBackends(std::shared_ptr<AccessibilityInterface> accessibility,
                            std::shared_ptr<SyntheticInputInterface> input);
    static AccessibilityInterface &accessibility();
    static SyntheticInputInterface &input();

    static QCoro::Task<Result> capture();

    // The application in front, unless it is this program.
    static std::optional<FrontApplication> frontmostApp();
    static std::shared_ptr<AccessibleElement> focusedElement();
    static std::optional<QString> stringAttribute(const std::shared_ptr<AccessibleElement> &element,
                                                  const QString &name);
    static std::optional<QRect> frame(const std::shared_ptr<AccessibleElement> &element);
    static QStringList labelTexts(const std::shared_ptr<AccessibleElement> &element);
    static const QSet<QString> &textRoles();

    static QCoro::Task<void> waitForModifierRelease(double seconds);
    static QCoro::Task<std::optional<QString>> simulatedCopy(double seconds, std::optional<FrontApplication> front);
    static Snapshot snapshotPasteboard();
    static void restorePasteboard(const Snapshot &snapshot);

    // The clipboard history ignores changes until then.
    static QDateTime quietUntil();
    static void holdClipboardHistory(double seconds);

    static QCoro::Task<void> typeText(const QString &text);
    // Cuts into chunks of at most 16 UTF-16 units without splitting a surrogate pair.
    static QStringList typingChunks(const QString &text);

    // Terminals take Ctrl+C as an interrupt, so they never get a simulated copy.
    static bool isTerminal(const FrontApplication &app);

    static constexpr double ModifierWaitSeconds = 0.4;
    static constexpr double CopyLimitSeconds = 0.3;
    static constexpr int PollStepMs = 15;
    static constexpr int SettleMs = 20;
    static constexpr double QuietExtraSeconds = 0.7;
    static constexpr int ChunkUnits = 16;
    static constexpr int ChunkPauseMs = 8;
    static constexpr int AfterTypingMs = 60;
};
