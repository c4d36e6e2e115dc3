/*
 * Decides, each time the focus or the front application changes, whether a fill button floats
 * beside the focused field. refresh() starts or stops two subscriptions; activation notices go to
 * attach() and focus notices to focusChanged(), and both end by showing or hiding the one button
 * window. m_observedPid holds the process whose focus is being followed and lets notices from
 * background applications be ignored. A tap hides the button and hands over to the openPanel
 * callback.
 */
#include "FieldWatcher.h"

#include "FloatingPanel.h"
#include "PanelWindowHints.h"
#include "SelectionCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

namespace {

// An unset callback answers no: a missing switch keeps the watcher off, while a missing
// waylandSession means the session is not taken for Wayland.
bool ask(const std::function<bool()> &check)
{
    return check && check();
}

} // namespace

FieldWatcher::FieldWatcher(FieldWatcherDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // The other methods use the desktop without a null check, so one is put in place here.
    if (!m_deps.desktop)
        m_deps.desktop = std::make_shared<SelectionCapture>();
}

FieldWatcher::~FieldWatcher()
{
    // The window has no parent that would delete it. The QPointer is null if the window is already
    // gone, and deleting null does nothing.
    delete m_button.data();
}

// Converts desktop pixels to Qt's logical ones, then places the button 6 to the right of the field
// and centred on its height. A field at 200,100 of 400 × 60 with ratio 2 has its right edge at 300
// and its middle at 65, so the button starts at 306,48. A ratio of zero or less is taken as 1.
QRect FieldWatcher::buttonFrame(const QRect &field, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const qreal maxX = (field.x() + field.width()) / ratio;
    const qreal midY = (field.y() + field.height() / 2.0) / ratio;
    return QRect(qRound(maxX + 6), qRound(midY - ButtonHeight / 2.0), ButtonWidth, ButtonHeight);
}

bool FieldWatcher::asksForDocumentNumber(const QStringList &hints)
{
    // Hints are lowercased before the comparison, so Latin keywords must be written in lower case.
    // A keyword may stand anywhere in the hint: "Passport No." matches through "passport".
    static const QStringList keywords{QStringLiteral("身份证"),   QStringLiteral("证件号"),  QStringLiteral("证件号码"),
                                      QStringLiteral("护照号"),   QStringLiteral("护照号码"), QStringLiteral("通行证号"),
                                      QStringLiteral("passport"), QStringLiteral("id number"), QStringLiteral("id no"),
                                      QStringLiteral("id card"),  QStringLiteral("identity number"),
                                      QStringLiteral("national id")};
    for (const QString &hint : hints) {
        // Another application's label may be of any length; the first part says what it is.
        const QString lower = hint.left(512).toLower();
        for (const QString &keyword : keywords) {
            if (lower.contains(keyword))
                return true;
        }
    }
    return false;
}

// May be called repeatedly: start() subscribes only once and then just attaches again, and stop()
// does no harm when nothing runs.
void FieldWatcher::refresh()
{
    const bool on = !ask(m_deps.waylandSession) && ask(m_deps.watchFields) && ask(m_deps.hotkeyEnabled)
                    && ask(m_deps.trusted);
    if (on)
        start();
    else
        stop();
}

void FieldWatcher::start()
{
    if (!m_watching) {
        m_watching = true;
        // The callbacks hold a QPointer, so a notice that arrives after the watcher is destroyed
        // does nothing.
        QPointer<FieldWatcher> self = this;
        m_activation = m_deps.desktop->input().watchFrontmost([self] {
            if (self)
                self->attach();
        });
        m_focus = m_deps.desktop->accessibility().watchFocus(
            [self](const std::shared_ptr<AccessibleElement> &element, qint64 pid) {
                if (!self)
                    return;
                // A focus notice from a process other than the followed one is accepted only if
                // that process really is in front.
                if (self->m_observedPid != pid) {
                    // Another application came forward without an activation notice (no window manager).
                    const auto front = self->m_deps.desktop->frontmostApp();
                    if (!front || front->pid != pid)
                        return;
                    self->m_observedPid = pid;
                }
                self->focusChanged(element);
            });
    }
    // Notices tell of later changes only; the field that has the focus already is picked up here.
    attach();
}

void FieldWatcher::stop()
{
    m_watching = false;
    m_activation.reset();
    m_focus.reset();
    // Forgotten so that the next start() looks at the focus even if the same application is still
    // in front; attach() would otherwise return early.
    m_observedPid.reset();
    hideButton();
}

void FieldWatcher::attach()
{
    if (!m_watching)
        return;
    const auto front = m_deps.desktop->frontmostApp();
    if (!front) {
        hideButton();
        return;
    }
    // The same application is still in front, so the button stays as it is; focus notices cover
    // moves within the application.
    if (m_observedPid == front->pid)
        return;
    m_observedPid = front->pid;
    if (auto element = m_deps.desktop->accessibility().focusedElement(front->pid))
        focusChanged(element);
    else
        hideButton();
}

// The button appears only for a text role that is not a password box, whose labels ask for a
// document number and whose frame is known. Each failed test hides the button, because it may
// still stand beside the previous field.
void FieldWatcher::focusChanged(const std::shared_ptr<AccessibleElement> &element)
{
    const auto role = SelectionCapture::stringAttribute(element, QStringLiteral("AXRole"));
    if (!role || !SelectionCapture::textRoles().contains(*role)) {
        hideButton();
        return;
    }
    if (SelectionCapture::stringAttribute(element, QStringLiteral("AXSubrole")) == QStringLiteral("AXSecureTextField")) {
        hideButton();
        return;
    }
    if (!asksForDocumentNumber(SelectionCapture::labelTexts(element))) {
        hideButton();
        return;
    }
    const auto frame = SelectionCapture::frame(element);
    if (!frame) {
        hideButton();
        return;
    }
    showButton(*frame);
}

void FieldWatcher::showButton(const QRect &field)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // The window is made on first need and then reused.
    if (!m_button) {
        auto *window = new QQuickWindow;
        window->setObjectName(QStringLiteral("autofill-field-button"));
        // Never takes the keyboard, so the user's field keeps it.
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        window->setColor(Qt::transparent);
        QQuickItem *view = createPanelView(QUrl(QStringLiteral("qrc:/Ondrava/AutoFill/FillButton.qml")),
                                           {{QStringLiteral("watcher"), QVariant::fromValue<QObject *>(this)}}, window);
        // If the view cannot be made, m_button stays null and the next suitable field tries again.
        if (!view) {
            delete window;
            return;
        }
        view->setParentItem(window->contentItem());
        view->setSize(QSizeF(ButtonWidth, ButtonHeight));
        m_button = window;
    }
    // Placed before it is shown, so it does not flash up at its previous position.
    m_button->setGeometry(buttonFrame(field, primary->devicePixelRatio()));
    markAsPanelWindow(m_button);
    m_button->show();
}

void FieldWatcher::hideButton()
{
    if (m_button)
        m_button->hide();
}

void FieldWatcher::buttonTapped()
{
    // Hidden first, so the button is gone by the time the panel opens.
    hideButton();
    if (m_deps.openPanel)
        m_deps.openPanel();
}
