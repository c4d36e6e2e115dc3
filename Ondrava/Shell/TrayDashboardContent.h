#pragma once

#include "AppWindows.h"
#include "Upcoming.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

class DataStore;
class Navigator;

// A desk tool row of the tray menu: its hotkey feature as the hotkey registry reports it.
struct TrayTool
{
    QString id;
    QString icon;
    QString title;
    bool enabled = true;
    QString combo; // empty when cleared
    std::function<void()> action;
};

class HolidayStore;

struct TrayDashboardDeps
{
    HolidayStore *holidays = nullptr;
    std::function<std::optional<qint64>()> selfPersonId;
    std::function<QList<Upcoming>(const Day &)> planRows;
    std::function<QList<TrayTool>()> tools;
    AppWindows *windows = &AppWindows::none();
    std::function<void()> openSettings;
    std::function<void()> quit;
    // Closes the tray panel: with false before an action runs, with true on Escape (the
    // host may give the focus back).
    std::function<void(bool)> close;
};

// The tray dashboard: today, up to three brief items, three upcoming rows and the desk tools.
class TrayDashboardContent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString todayText READ todayText CONSTANT)
    Q_PROPERTY(QString lunarText READ lunarText CONSTANT)
    // Today in China's holiday table: "off" with "春节放假", "work" with "调休上班", or empty.
    Q_PROPERTY(QString holidayKind READ holidayKind NOTIFY changed)
    Q_PROPERTY(QString holidayText READ holidayText NOTIFY changed)
    Q_PROPERTY(bool hasBriefing READ hasBriefing NOTIFY changed)
    Q_PROPERTY(QString briefingHeadline READ briefingHeadline NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(int selection READ selection NOTIFY selectionChanged)
public:
    TrayDashboardContent(DataStore *store, Navigator *navigator, TrayDashboardDeps deps, const Day &today,
                   QObject *parent = nullptr);

    QString todayText() const;
    QString lunarText() const;
    QString holidayKind() const;
    QString holidayText() const;
    bool hasBriefing() const;
    QString briefingHeadline() const;
    QVariantList items() const;
    int selection() const { return m_selection; }

    Q_INVOKABLE void refresh() { emit changed(); }
    Q_INVOKABLE void moveSelection(int delta);
    // Runs the chosen row; false when no row is chosen.
    Q_INVOKABLE bool activateSelection();
    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();
    // Escape: closes the dashboard.
    Q_INVOKABLE void escape();
    // Each showing starts with no chosen row and fresh hotkey texts.
    Q_INVOKABLE void appeared();

    // "今日简报", "即将到来" or "快捷功能" for a row's section.
    static QString sectionTitle(const QString &section);

signals:
    void changed();
    void selectionChanged();

private:
    struct Row
    {
        QString id;
        QString section;
        QString icon;
        QString title;
        QString sub;
        QString trailing;
        std::function<void()> action;
    };
    QList<Row> rows() const;
    std::optional<QString> briefingContent() const;

    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    TrayDashboardDeps m_deps;
    Day m_today;
    int m_selection = -1;
};
