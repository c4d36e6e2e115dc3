#include "QuickAskController.h"

#include "AppDefaults.h"
#include "AssistPanel.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "PanelFade.h"
#include "PanelWindowHints.h"
#include "QuickAskPrompt.h"
#include "WindowActivation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

bool isOwnWindow(quint64 id)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle() && quint64(window->winId()) == id)
            return true;
    }
    return false;
}

} // namespace

QuickAskController::QuickAskController(QuickAskDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.desktop)
        m_deps.desktop = std::make_shared<SelectionCapture>();
    if (!m_deps.capture)
        m_deps.capture = [desktop = m_deps.desktop] { return desktop->capture(); };
    if (!m_deps.frontmostAppName)
        m_deps.frontmostAppName = [desktop = m_deps.desktop]() -> std::optional<QString> {
            const auto front = desktop->frontmostApp();
            if (!front || front->name.isEmpty())
                return std::nullopt;
            return front->name;
        };
    if (!m_deps.screen)
        m_deps.screen = [] { return screenUnderMouse(); };
    m_trusted = m_deps.trusted ? m_deps.trusted() : false;
    m_hintDismissed = appDefaults().boolean(QString::fromLatin1(HintDismissedKey));
    // The panel follows its rows: compact without a conversation, tall with one.
    connect(this, &QuickAskController::hasConversationChanged, this, &QuickAskController::fitHeight);
    connect(this, &QuickAskController::includeSelectionChanged, this, &QuickAskController::fitHeight);
    connect(this, &QuickAskController::hintDismissedChanged, this, &QuickAskController::fitHeight);
}

QuickAskController::~QuickAskController()
{
    delete m_panel;
    // The chat model holds the container's services; it goes with this object, not later.
    delete m_vm;
}

void QuickAskController::setInput(const QString &text)
{
    if (m_input == text)
        return;
    m_input = text;
    emit inputChanged();
}

QVariant QuickAskController::contextAppName() const
{
    return m_context.appName ? QVariant(*m_context.appName) : QVariant();
}

QVariant QuickAskController::contextText() const
{
    return m_context.text ? QVariant(*m_context.text) : QVariant();
}

void QuickAskController::setContext(const SelectionCapture::Result &context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void QuickAskController::setIncludeSelection(bool value)
{
    if (m_includeSelection == value)
        return;
    m_includeSelection = value;
    emit includeSelectionChanged();
}

void QuickAskController::setCapturing(bool value)
{
    if (m_capturing == value)
        return;
    m_capturing = value;
    emit capturingChanged();
}

void QuickAskController::setTrusted(bool value)
{
    if (m_trusted == value)
        return;
    m_trusted = value;
    emit trustedChanged();
}

void QuickAskController::setHintDismissed(bool value)
{
    appDefaults().setValue(QString::fromLatin1(HintDismissedKey), value);
    if (m_hintDismissed == value)
        return;
    m_hintDismissed = value;
    emit hintDismissedChanged();
}

bool QuickAskController::hasConversation() const
{
    if (!m_vm)
        return false;
    return m_vm->messageModel()->total() > 0 || !m_vm->streaming().isEmpty() || m_vm->thinking()
        || m_vm->hasPendingConsent();
}

bool QuickAskController::hasApiKey() const
{
    return m_vm ? m_vm->hasApiKey() : true;
}

int QuickAskController::compactHeight() const
{
    const bool selection = m_context.text.has_value();
    int height = 116;
    if (m_capturing || (m_includeSelection && selection))
        height = m_includeSelection && selection ? 202 : 146;
    else if ((!m_trusted && !m_hintDismissed) || (m_context.appName && !selection))
        height = 146;
    return hasApiKey() ? height : height + NoticeHeight;
}

bool QuickAskController::isShown() const
{
    return m_panel && m_panel->isVisible() && !m_hiding;
}

QDateTime QuickAskController::now() const
{
    return m_deps.clock->now().toUTC();
}

void QuickAskController::ensureChat()
{
    if (m_vm || !m_deps.makeChat)
        return;
    m_vm = m_deps.makeChat(nullptr);
    if (!m_vm)
        return;
    auto changed = [this] { emit hasConversationChanged(); };
    ChatMessageModel *rows = m_vm->messageModel();
    connect(rows, &ChatMessageModel::pageChanged, this, changed);
    connect(rows, &QAbstractItemModel::modelReset, this, changed);
    connect(m_vm, &ChatViewModel::streamingChanged, this, changed);
    connect(m_vm, &ChatViewModel::thinkingChanged, this, changed);
    connect(m_vm, &ChatViewModel::pendingConsentChanged, this, changed);
    connect(m_vm, &ChatViewModel::settingsChanged, this, &QuickAskController::hasApiKeyChanged);
    emit vmChanged();
    emit hasApiKeyChanged();
}

void QuickAskController::toggle()
{
    if (isShown())
        hide();
    else
        show();
}

QCoro::Task<void> QuickAskController::show(std::optional<QString> text, std::optional<QString> appName)
{
    if (!m_deps.makeChat)
        co_return;
    ensureChat();
    if (!m_vm)
        co_return;
    const quint64 opening = ++m_opening;
    QPointer<QuickAskController> self = this;
    if (m_lastUsed.isValid() && m_lastUsed.secsTo(now()) > ConversationIdleSeconds && !m_vm->busy())
        m_vm->newConversation();
    setTrusted(m_deps.trusted ? m_deps.trusted() : false);
    setIncludeSelection(true);
    setInput(QString());

    // The window in front before the panel shows gets the keyboard back when it hides.
    if (m_deps.activation && (!m_panel || !m_panel->isVisible() || m_hiding)) {
        const auto front = m_deps.activation->activeWindow();
        if (!front)
            m_previousWindow.reset();
        else if (front->pid != QCoreApplication::applicationPid() && !isOwnWindow(front->window))
            m_previousWindow = front->window;
    }

    AssistPanel *panel = m_panel ? m_panel.data() : makePanel();
    if (m_resize)
        m_resize->stop();
    const int height = hasConversation() ? ConversationHeight : compactHeight();
    if (QScreen *screen = m_deps.screen()) {
        const QRect area = screen->availableGeometry();
        const int x = area.x() + area.width() / 2 - Width / 2;
        const int top = area.y() + qRound(area.height() * 0.2);
        panel->setGeometry(x, top, Width, height);
    } else {
        panel->resize(Width, height);
    }
    m_hiding = false;
    markAsPanelWindow(panel);
    if (!text) {
        // The selection is read from the window in front, so the panel does not take it yet.
        panel->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    }
    m_fade->fadeIn(0);
    m_shownAt.start();

    if (!text) {
        setCapturing(true);
        SelectionCapture::Result front;
        front.appName = m_deps.frontmostAppName();
        setContext(front);
        const SelectionCapture::Result captured = co_await m_deps.capture();
        if (!self || opening != m_opening)
            co_return;
        setContext(captured);
        setCapturing(false);
        panel->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    } else {
        SelectionCapture::Result handed;
        handed.appName = appName;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            handed.text = trimmed;
        setCapturing(false);
        setContext(handed);
    }
    takeKeyboard();
    m_shownAt.start();
    fitHeight();
    emit focusRequested();
}

void QuickAskController::takeKeyboard()
{
    if (m_panel && m_panel->isVisible())
        m_panel->requestActivate();
}

AssistPanel *QuickAskController::makePanel()
{
    auto *panel = new AssistPanel(QCoreApplication::translate("QuickAskController", "随手问"),
                                  QStringLiteral("quickask-panel"));
    QPointer<QuickAskController> self = this;
    panel->onCancel = [self] {
        if (self)
            self->hide();
    };
    panel->installEventFilter(this);
    m_fade = new PanelFade(panel);
    connect(panel, &QWindow::activeChanged, this, [this] {
        if (m_panel && !m_panel->isActive())
            keyboardLost();
    });
    m_resize = new QPropertyAnimation(panel, "height", panel);
    m_resize->setDuration(ResizeMs);
    m_resize->setEasingCurve(QEasingCurve::OutCubic);
    QQuickItem *view = createPanelView(QUrl(QStringLiteral("qrc:/Ondrava/QuickAsk/QuickAskView.qml")),
                                       {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)}}, panel);
    panel->setView(view);
    m_panel = panel;
    return panel;
}

bool QuickAskController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && (key->modifiers() & Qt::ControlModifier)) {
            continueInMainWindow();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QuickAskController::keyboardLost()
{
    if (!m_panel || !m_panel->isVisible() || m_hiding || m_capturing)
        return;
    if (m_shownAt.isValid() && m_shownAt.elapsed() < RefocusWindowMs) {
        m_panel->requestActivate();
        return;
    }
    if (m_vm && (m_vm->busy() || m_vm->hasPendingConsent()))
        return;
    hide();
}

void QuickAskController::hide()
{
    if (!m_panel || !m_panel->isVisible() || m_hiding)
        return;
    m_hiding = true;
    m_lastUsed = now();
    ++m_opening;
    setCapturing(false);
    m_panel->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    QPointer<QuickAskController> self = this;
    m_fade->fadeOut(FadeOutMs, [self] {
        if (self)
            self->m_hiding = false;
    });
    if (m_previousWindow && m_deps.activation && m_deps.activation->windowExists(*m_previousWindow))
        m_deps.activation->activate(*m_previousWindow);
}

void QuickAskController::fitHeight()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    const int target = hasConversation() ? ConversationHeight : compactHeight();
    if (std::abs(m_panel->height() - target) <= 1)
        return;
    // The top edge stays where it is; only the height moves.
    m_resize->stop();
    m_resize->setStartValue(m_panel->height());
    m_resize->setEndValue(target);
    m_resize->start();
}

void QuickAskController::submit()
{
    if (!m_vm)
        return;
    const std::optional<QString> selection = m_includeSelection ? m_context.text : std::nullopt;
    const QString language = m_deps.language ? m_deps.language() : QStringLiteral("zh");
    const QString message = QuickAskPrompt::compose(m_input, selection, m_context.appName, language);
    if (message.isEmpty())
        return;
    m_vm->send(message, {});
    setInput(QString());
    setIncludeSelection(false);
    m_lastUsed = now();
    fitHeight();
}

void QuickAskController::continueInMainWindow()
{
    if (!m_vm || !m_deps.continueInMain)
        return;
    const std::optional<qint64> conversation = m_vm->conversationId();
    hide();
    m_deps.windows->showMainWindow();
    m_deps.continueInMain(conversation);
    // The main window holds the conversation now; quick ask starts afresh (a reply still
    // running here stops, the main window's chat shows what was stored).
    m_vm->newConversation();
}

void QuickAskController::newConversation()
{
    if (!m_vm)
        return;
    m_vm->newConversation();
    setIncludeSelection(false);
}

void QuickAskController::openModelSettings()
{
    hide();
    m_deps.windows->showMainWindow();
    if (m_deps.openModelSettings)
        m_deps.openModelSettings();
}

void QuickAskController::openPermissions()
{
    hide();
    m_deps.windows->openPermissions();
}

void QuickAskController::navigate(const QString &route, const QVariant &id)
{
    hide();
    m_deps.windows->showMainWindow();
    if (m_deps.navigate)
        m_deps.navigate(route, id);
}
