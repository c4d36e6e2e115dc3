#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The main window's column rule: below 988 points the sidebar and the chat column are never
// shown together; a sidebar hidden by the rule comes back when there is room again.
class RootLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(double width READ width NOTIFY widthChanged)
    // The chat column's width as the user dragged it, kept in the user defaults ("mac_chat_width").
    Q_PROPERTY(double preferredChatWidth READ preferredChatWidth WRITE setPreferredChatWidth NOTIFY preferredChatWidthChanged)

public:
    static constexpr double threshold = 988;
    static constexpr double sidebarWidth = 240;
    static constexpr double detailMinimum = 420;

    using QObject::QObject;

    bool sidebarVisible() const { return m_sidebarVisible; }
    double width() const { return m_width; }
    double preferredChatWidth() const;
    void setPreferredChatWidth(double width);

    // The user (or the rule) shows or hides the sidebar; returns whether the chat must close.
    Q_INVOKABLE bool setSidebarVisible(bool visible, bool chatPresented = false);
    // A new measured width, or a change of the chat column.
    Q_INVOKABLE void applyWidth(double width, bool chatPresented);
    // Whether the chat column is drawn at this measured width beside a sidebar shown or not. The
    // sidebar's state is an argument, so that a binding over the answer follows it.
    Q_INVOKABLE bool chatShown(double measuredWidth, bool chatPresented, bool sidebarShown) const;
    // The chat column's width for a preferred width, beside a sidebar shown or not.
    Q_INVOKABLE double chatWidth(double measuredWidth, double preferred, bool sidebarShown) const;

signals:
    void sidebarVisibleChanged();
    void widthChanged();
    void preferredChatWidthChanged();

private:
    void setAutoCollapsed(bool value);
    void setVisible(bool value);

    bool m_sidebarVisible = true;
    bool m_autoCollapsed = false;
    double m_width = 0;
};
