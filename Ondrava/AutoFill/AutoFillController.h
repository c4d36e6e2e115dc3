#pragma once

#include "ActionLog.h"
#include "AppWindows.h"
#include "AssistPanel.h"
#include "AutoFillItemModel.h"
#include "FieldInserter.h"
#include "FillItem.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <memory>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataStore;
class OwnerAuthenticator;
class PanelFade;
class QQmlComponent;
class QScreen;
class SelectionCapture;

// What the application hands the fill panel.
struct AutoFillDeps
{
    // Reads the records to offer, off the GUI thread where the store allows it; none: nothing
    // opens (the application has no store yet).
    std::function<QFuture<FillSource>()> readSources;
    std::function<QString()> language;
    // Whether other applications' interface trees can be read and written; none: what the
    // delivery into `desktop` finds.
    std::function<bool()> trusted;
    // The desktop the target is read from and the value delivered to; none reads and types nothing.
    std::shared_ptr<SelectionCapture> desktop;
    // The field in front and the delivery into it; none: a field inserter over `desktop`.
    std::function<FieldInserter::Target()> captureTarget;
    std::function<QCoro::Task<FieldInserter::Outcome>(QString, FieldInserter::Target)> deliver;
    // The action log; false when it could not be written.
    std::function<void(const ActionLog &)> log;
    // The permissions window.
    AppWindows *windows = &AppWindows::none();
    // Confirms the owner before a value is filled in; none refuses every fill.
    std::shared_ptr<OwnerAuthenticator> owner;
    std::function<QScreen *()> screen;
    // The heads-up message: text, symbol, seconds.
    std::function<void(const QString &, const QString &, double)> hud;
    // Pause between hiding the panel and delivering, so the target has the keyboard again.
    int deliveryPauseMs = 150;
    // Makes the candidates of a snapshot; always run on a worker.
    std::function<QList<FillItem>(const FillSource &, const QString &language)> buildItems =
        [](const FillSource &source, const QString &language) {
            return FillSource::items(source.docs, source.people, source.profile, language);
        };
};

// The fill panel "表单速填" over the application the user types in: lists masked candidates,
// asks the owner to authenticate, then puts the full value into the field that had the focus.
class AutoFillController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString targetApp READ targetApp NOTIFY targetChanged)
    Q_PROPERTY(bool targetIsSecure READ targetIsSecure NOTIFY targetChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool numbersOnly READ numbersOnly WRITE setNumbersOnly NOTIFY numbersOnlyChanged)
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(QObject *visibleModel READ visibleModel CONSTANT)
    Q_PROPERTY(QString ownerCheckError READ ownerCheckError NOTIFY trustedChanged)

public:
    static constexpr int Width = 560;
    static constexpr int Height = 480;
    static constexpr int FadeOutMs = 100;
    static constexpr qint64 RefocusGraceMs = 500;
    // Longer lists are matched on a worker, so a keystroke never holds the panel for a frame.
    static constexpr int WorkerMatchAbove = 1000;
    // After a save of records, the candidates are made again this much later.
    static constexpr int SourcesSettleMs = 300;
    // A heavy store's candidates weigh megabytes: let go of this long after the panel hid.
    static constexpr int ReleaseAfterHiddenMs = 30'000;
    static constexpr char ViewUrl[] = "qrc:/Ondrava/AutoFill/AutoFillView.qml";

    explicit AutoFillController(AutoFillDeps deps, QObject *parent = nullptr);
    ~AutoFillController() override;

    // Documents, people other than the user, and the profile, from the store.
    static FillSource loadSources(DataStore &store, std::optional<qint64> selfPersonId);
    // The action log's title and result for a fill.
    static std::pair<QString, QString> logTexts(const FillItem &item, FieldInserter::Outcome outcome,
                                                const std::optional<QString> &appName, const QString &language);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString selection() const { return m_selection.value_or(QString()); }
    void setSelection(const QString &id);
    QString targetApp() const { return m_target.appName.value_or(QString()); }
    bool targetIsSecure() const { return m_target.isSecure; }
    bool trusted() const { return m_trusted; }
    bool working() const { return m_working; }
    bool numbersOnly() const { return m_numbersOnly; }
    void setNumbersOnly(bool on);
    bool hasItems() const { return !m_items.isEmpty(); }
    // The panel is open and its candidates are still being made.
    bool loading() const { return m_loading; }
    QObject *visibleModel() const { return m_visible; }
    // A keystroke's matches are being made on a worker; the list still shows the last ones.
    bool matching() const { return m_matching; }
    QString ownerCheckError() const;

    const QList<FillItem> &items() const { return m_items; }
    const FieldInserter::Target &target() const { return m_target; }
    AssistPanel *panel() const { return m_panel; }
    bool isShown() const;

    // Made once at idle time after start, so that the first hotkey compiles nothing: reads the
    // panel's view ahead. The panel, about 1 MB of objects, is made when it first opens (a few
    // milliseconds), and the candidates each time it opens.
    void prepare();
    // Records were saved: the candidates held are outdated; while held, they are made again on
    // a worker once the saves settle.
    void sourcesChanged();
    void setReleaseAfterHiddenMs(int ms) { m_release.setInterval(ms); }
    // Follows the saves of the records the candidates come from.
    void followSaves(DataStore &store);
    // The hotkey: hides a shown panel, else opens it with every candidate.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void show(bool numbersOnly);
    Q_INVOKABLE void hide();
    // Fills the candidate with that id, or the selected one for an empty id.
    Q_INVOKABLE void fill(const QString &id = QString());
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void openPermissions();
    // Down (+1) or up (-1) the visible list, stopping at its ends.
    Q_INVOKABLE void moveSelection(int step);

signals:
    void queryChanged();
    void selectionChanged();
    void targetChanged();
    void trustedChanged();
    void workingChanged();
    void numbersOnlyChanged();
    void itemsChanged();
    // The view puts the keyboard into its search field.
    void focusRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AssistPanel *makePanel();
    // The candidates before the query: all, or the document numbers only.
    void refreshVisible(bool selectFirst);
    void showVisible(const QList<AutoFillRow> &rows, bool selectFirst);
    void setMatching(bool matching);
    // Shows the pending keystroke's matches now (a fill must act on the list as typed).
    void settleMatching();
    QString currentLanguage() const;
    // The candidates held are those of the records as last heard of, in that language.
    bool current(const QString &language) const;
    // Starts making the candidates of the current records on a worker (one build at a time).
    void startBuild();
    void installBuild();
    void dropItems();
    void release();
    void selectFirstVisible();
    void setWorking(bool working);
    void panelDidResignKey();
    void ownerAnswered(const FillItem &item, bool authenticated);
    QCoro::Task<void> performFill(FillItem item, QString text);

    AutoFillDeps m_deps;
    std::unique_ptr<FieldInserter> m_inserter;
    QString m_query;
    QList<FillItem> m_items;
    // The row of each candidate, in the same order.
    QList<AutoFillRow> m_rows;
    bool m_built = false;
    std::optional<QString> m_selection;
    FieldInserter::Target m_target;
    bool m_trusted = false;
    bool m_working = false;
    bool m_numbersOnly = false;
    FillSource m_source;
    QString m_language;
    AutoFillItemModel *m_visible = nullptr;
    QPointer<AssistPanel> m_panel;
    // The view read ahead, until the panel is made.
    std::unique_ptr<QQmlComponent> m_preparedView;
    PanelFade *m_fade = nullptr;
    QElapsedTimer m_shownAt;
    bool m_hiding = false;

    // The newest keystroke's matching: the watcher follows only the newest future, so an older
    // one's result is never shown.
    bool m_matching = false;
    bool m_selectFirstOnMatch = false;
    QFutureWatcher<QList<AutoFillRow>> m_matchWatcher;
    struct Built
    {
        FillSource source;
        QString language;
        QList<FillItem> items;
        QList<AutoFillRow> rows;
    };
    struct Build
    {
        QFuture<Built> made;
        // The saves heard when its records were read: a later save outdates what it makes.
        quint64 version = 0;
    };
    std::optional<Build> m_build;
    QFutureWatcher<Built> m_buildWatcher;
    bool m_loading = false;
    // Candidates are kept from an opening until the release time after the panel hid.
    bool m_held = false;
    // Counts the saves of the records heard; the candidates held were made at m_builtVersion.
    quint64 m_version = 0;
    quint64 m_builtVersion = 0;
    // Saves come in bursts: the candidates are made again once after them.
    QTimer m_sourcesSettle;
    QTimer m_release;
};
