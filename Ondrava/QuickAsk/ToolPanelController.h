#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class FloatingPanel;
class ToolPanel;
class AppWindows;
class ToolPanels;
class PanelFade;
class QTimer;
class WindowActivation;

// What the tool panels of a graph share: the desktop's window activation (the focus handed
// back), and the application's windows (whether its main window shows).
struct ToolPanelDeps
{
    WindowActivation *activation = nullptr;
    // None: any ordinary window of this program that is not a panel counts as the main one.
    const AppWindows *windows = nullptr;
};

// A tool's view: a QML file and the properties it is made with. A view that declares
// `floating` gets true; its `closeRequested()` signal closes the panel and hands the focus back.
struct ToolPanelContent
{
    QUrl view;
    std::function<QVariantMap()> properties;
};

// One desk tool in a floating panel of its own over whatever application is in front: built on
// first use, placed on the screen under the mouse at each showing, one tool panel at a time.
class ToolPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    struct Spec
    {
        QString id;
        QString title;
        bool activates = true;
        bool closesOnDeactivate = false;
        std::function<QSize(const QRect &visibleArea)> size;
        double verticalBias = 0; // 0 centred, 1 against the top
        bool fitsContent = false;
        // A click-catching layer dims the whole screen under the panel while it shows; a click
        // on it, or a switch to another desktop, closes the panel.
        bool dimsScreen = false;
    };

    // A panel under the rules of `panels`: what the application hands them and the Escape use of
    // its view; showing it closes the other tools' panels.
    ToolPanelController(Spec spec, ToolPanels &panels, QObject *parent = nullptr);
    ~ToolPanelController() override;

    QString id() const { return m_spec.id; }
    QString title() const { return m_spec.title; }
    const Spec &spec() const { return m_spec; }

    // Chosen once: a panel built before its content was handed in keeps the starting notice.
    void setContent(ToolPanelContent content);
    bool hasContent() const { return !m_content.view.isEmpty(); }

    void show();
    void close(bool restoreFocus);
    // The hotkey: closes a visible panel with the focus handed back, else shows it.
    void toggle();
    bool isVisible() const;
    ToolPanel *panel() const;

    QSize sizeFor(const QRect &visibleArea) const { return m_spec.size(visibleArea); }
    // Centred in the area, moved up by `bias` of the room above the centred place.
    static QRect frameFor(QSize size, const QRect &visibleArea, double bias);

signals:
    void visibleChanged();

private slots:
    void closeAndHandBack();

private:
    ToolPanel *makePanel();
    void fadeOutWithoutHandBack();
    void onActiveChanged();
    void showDim(const QRect &screen);
    void hideDim();
    void checkDesktop();

    Spec m_spec;
    ToolPanels &m_panels;
    ToolPanelContent m_content;
    QPointer<ToolPanel> m_panel;
    PanelFade *m_fade = nullptr;
    std::optional<quint64> m_previousWindow;
    QElapsedTimer m_shownAt;
    QPointer<FloatingPanel> m_dim;
    PanelFade *m_dimFade = nullptr;
    // `_NET_CURRENT_DESKTOP` has no change signal here: it is read while the dim layer shows.
    QTimer *m_desktopWatch = nullptr;
    std::optional<quint32> m_desktop;
};
