#pragma once

#include "DesktopAccess.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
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

    // Over the given backends; a missing one is the null backend, which reads and types nothing.
    explicit SelectionCapture(std::shared_ptr<AccessibilityInterface> accessibility = {},
                              std::shared_ptr<SyntheticInputInterface> input = {});
    // The desktop's own backends (AT-SPI, X11), each connected on its first use.
    static std::shared_ptr<SelectionCapture> desktop();

    AccessibilityInterface &accessibility();
    SyntheticInputInterface &input();

    QCoro::Task<Result> capture();

    // The application in front, unless it is this program.
    std::optional<FrontApplication> frontmostApp();
    std::shared_ptr<AccessibleElement> focusedElement();
    static std::optional<QString> stringAttribute(const std::shared_ptr<AccessibleElement> &element,
                                                  const QString &name);
    static std::optional<QRect> frame(const std::shared_ptr<AccessibleElement> &element);
    static QStringList labelTexts(const std::shared_ptr<AccessibleElement> &element);
    static const QSet<QString> &textRoles();

    QCoro::Task<void> waitForModifierRelease(double seconds);
    QCoro::Task<std::optional<QString>> simulatedCopy(double seconds, std::optional<FrontApplication> front);
    static Snapshot snapshotPasteboard();
    static void restorePasteboard(const Snapshot &snapshot);

    // The clipboard history over the same desktop ignores changes until then.
    QDateTime quietUntil() const { return m_quietUntil; }
    void holdClipboardHistory(double seconds);

    QCoro::Task<void> typeText(const QString &text);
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

private:
    std::shared_ptr<AccessibilityInterface> m_accessibility;
    std::shared_ptr<SyntheticInputInterface> m_input;
    // The desktop's backends, made when first asked for.
    std::function<std::unique_ptr<AccessibilityInterface>()> m_makeAccessibility;
    std::function<std::unique_ptr<SyntheticInputInterface>()> m_makeInput;
    QDateTime m_quietUntil = QDateTime::fromMSecsSinceEpoch(0);
};
