#pragma once

#include "Clock.h"
#include "AppWindows.h"
#include "SelectionCapture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "AssistPanel.h"
#include "ChatViewModel.h"
class PanelFade;
class QPropertyAnimation;
class QScreen;
class WindowActivation;

// What the application hands quick ask: its chat model's maker and the ways into the main window.
struct QuickAskDeps
{
    // Builds the panel's own chat model (the main chat's consent and secret checks); called once.
    std::function<ChatViewModel *(QObject *parent)> makeChat;
    // Whether other applications' interface trees can be read (the accessibility bus is on).
    std::function<bool()> trusted;
    // The desktop whose selection is read; none reads nothing.
    std::shared_ptr<SelectionCapture> desktop;
    // Reads the selection in the application in front; the capture of `desktop` by default.
    std::function<QCoro::Task<SelectionCapture::Result>()> capture;
    // The name of the application in front, none when it is this program or unknown.
    std::function<std::optional<QString>()> frontmostAppName;
    std::function<QString()> language;
    AppWindows *windows = &AppWindows::none();
    // The main window's chat on that conversation, or on a new one.
    std::function<void(std::optional<qint64> conversation)> continueInMain;
    // The model-service settings after the panel hid.
    std::function<void()> openModelSettings;
    // A card's screen in the main window.
    std::function<void(const QString &route, const QVariant &id)> navigate;
    WindowActivation *activation = nullptr;
    std::function<QScreen *()> screen;
    const Clock *clock = &Clock::system();
};

// The floating question panel over the application in front: reads its selection, sends the
// question with it to the assistant in a conversation of its own and shows the reply streaming.
class QuickAskController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(ChatViewModel *vm READ vm NOTIFY vmChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QVariant contextAppName READ contextAppName NOTIFY contextChanged)
    Q_PROPERTY(QVariant contextText READ contextText NOTIFY contextChanged)
    Q_PROPERTY(bool includeSelection READ includeSelection WRITE setIncludeSelection NOTIFY includeSelectionChanged)
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(bool hintDismissed READ hintDismissed WRITE setHintDismissed NOTIFY hintDismissedChanged)
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY hasConversationChanged)
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY hasApiKeyChanged)

public:
    static constexpr int Width = 680;
    static constexpr int ConversationHeight = 560;
    static constexpr int NoticeHeight = 46;
    static constexpr qint64 ConversationIdleSeconds = 600;
    static constexpr int FadeOutMs = 120;
    static constexpr int ResizeMs = 200;
    static constexpr qint64 RefocusWindowMs = 500;
    static constexpr const char *HintDismissedKey = "quickask.hintDismissed";

    explicit QuickAskController(QuickAskDeps deps, QObject *parent = nullptr);
    ~QuickAskController() override;


    ChatViewModel *vm() const { return m_vm; }
    QString input() const { return m_input; }
    void setInput(const QString &text);
    const SelectionCapture::Result &context() const { return m_context; }
    QVariant contextAppName() const;
    QVariant contextText() const;
    bool includeSelection() const { return m_includeSelection; }
    void setIncludeSelection(bool value);
    bool capturing() const { return m_capturing; }
    bool trusted() const { return m_trusted; }
    bool hintDismissed() const { return m_hintDismissed; }
    void setHintDismissed(bool value);
    bool hasConversation() const;
    bool hasApiKey() const;
    int compactHeight() const;

    AssistPanel *panel() const { return m_panel; }
    bool isShown() const;

    // The hotkey: hides an open panel, else opens it over the application in front.
    Q_INVOKABLE void toggle();
    QCoro::Task<void> show(std::optional<QString> text = std::nullopt, std::optional<QString> appName = std::nullopt);
    Q_INVOKABLE void hide();
    Q_INVOKABLE void fitHeight();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void continueInMainWindow();
    // The footer's new conversation: the selection does not go with the next question.
    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void openModelSettings();
    Q_INVOKABLE void openPermissions();
    Q_INVOKABLE void navigate(const QString &route, const QVariant &id);

    // The panel lost the keyboard.
    void keyboardLost();

signals:
    void vmChanged();
    void inputChanged();
    void contextChanged();
    void includeSelectionChanged();
    void capturingChanged();
    void trustedChanged();
    void hintDismissedChanged();
    void hasConversationChanged();
    void hasApiKeyChanged();
    // The view focuses its question field.
    void focusRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AssistPanel *makePanel();
    void ensureChat();
    void setContext(const SelectionCapture::Result &context);
    void setCapturing(bool value);
    void setTrusted(bool value);
    void takeKeyboard();
    QDateTime now() const;

    QuickAskDeps m_deps;
    QPointer<ChatViewModel> m_vm;
    QString m_input;
    SelectionCapture::Result m_context;
    bool m_includeSelection = true;
    bool m_capturing = false;
    bool m_trusted = false;
    bool m_hintDismissed = false;
    QPointer<AssistPanel> m_panel;
    PanelFade *m_fade = nullptr;
    QPropertyAnimation *m_resize = nullptr;
    QDateTime m_lastUsed;
    QElapsedTimer m_shownAt;
    bool m_hiding = false;
    // Raised by every opening, so a capture that finishes after a newer one changes nothing.
    quint64 m_opening = 0;
    std::optional<quint64> m_previousWindow;
};
