/*
 * Runs a floating panel that lists the user's stored data as candidates and puts the chosen one
 * into the window that was in use before. show() remembers the target and starts a worker build
 * when the list is missing or outdated; installBuild() takes the result over, and refreshVisible()
 * filters it, on a second worker when it is long. A choice goes from fill() through the owner's
 * authentication to ownerAnswered() and performFill(), which hides the panel before delivering. A
 * version counter tells stale candidates from current ones, and two timers gather bursts of saves
 * and free the data some time after hiding.
 */
#include "AutoFillController.h"

#include "AssistPanel.h"
#include "DataStore.h"
#include "Document.h"
#include "FloatingPanel.h"
#include "OwnerAuthenticator.h"
#include "PanelFade.h"
#include "PanelWindowHints.h"
#include "Person.h"
#include "PersonRef.h"
#include "ProfileEntry.h"
#include "SelectionCapture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("AutoFillController", source);
}

// The rows of the candidates that match, best first; `rows` are the rows of `items`.
QList<AutoFillRow> matchingRows(const QList<FillItem> &items, const QList<AutoFillRow> &rows, const QString &query,
                                bool numbersOnly)
{
    QList<AutoFillRow> out;
    // The indexes are used on both lists, so `items` and `rows` must have the same length and
    // order; startBuild() makes them as a pair.
    const QList<qsizetype> found = FillItem::matchingIndexes(items, query);
    out.reserve(found.size());
    for (const qsizetype index : found) {
        if (!numbersOnly || items[index].field == FillItem::Field::number)
            out << rows[index];
    }
    return out;
}

} // namespace

// Fills in the dependencies the caller left empty. The order matters: the inserter needs the
// desktop, and the fallbacks for capturing, delivering and trust need the inserter.
AutoFillController::AutoFillController(AutoFillDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_visible(new AutoFillItemModel(this))
{
    if (!m_deps.owner)
        m_deps.owner = std::make_shared<UnavailableOwnerAuthenticator>(QString());
    if (!m_deps.desktop)
        m_deps.desktop = std::make_shared<SelectionCapture>();
    m_inserter = std::make_unique<FieldInserter>(*m_deps.desktop);
    // These fallbacks capture a raw pointer, which holds because the controller owns both the
    // inserter and the functions.
    if (!m_deps.captureTarget)
        m_deps.captureTarget = [inserter = m_inserter.get()] { return inserter->currentTarget(); };
    if (!m_deps.deliver)
        m_deps.deliver = [inserter = m_inserter.get()](QString text, FieldInserter::Target target) {
            return inserter->deliver(std::move(text), std::move(target));
        };
    // The panel says what the delivery will do: type where the desktop lets it, else copy.
    if (!m_deps.trusted)
        m_deps.trusted = [inserter = m_inserter.get()] { return inserter->trusted(); };
    m_trusted = m_deps.trusted();
    // Each start() begins the interval anew, so a burst of saves leads to one build after the last
    // of them.
    m_sourcesSettle.setSingleShot(true);
    m_sourcesSettle.setInterval(SourcesSettleMs);
    connect(&m_sourcesSettle, &QTimer::timeout, this, [this] {
        // One build at a time: one that lands outdated starts this again.
        if (m_held && !m_build && !current(currentLanguage()))
            startBuild();
    });
    // A hidden panel keeps its candidates for this long, so that opening it again soon needs no
    // new build.
    m_release.setSingleShot(true);
    m_release.setInterval(ReleaseAfterHiddenMs);
    connect(&m_release, &QTimer::timeout, this, &AutoFillController::release);
    connect(&m_buildWatcher, &QFutureWatcher<Built>::finished, this, &AutoFillController::installBuild);
    connect(&m_matchWatcher, &QFutureWatcher<QList<AutoFillRow>>::finished, this, [this] {
        // A finish of a future replaced since may still be queued: only the newest one counts.
        if (m_matchWatcher.future().isFinished())
            settleMatching();
    });
}

AutoFillController::~AutoFillController()
{
    // Workers hold copies only; waiting keeps them from outliving what the test or the
    // application tears down after the controller.
    m_matchWatcher.waitForFinished();
    if (m_build)
        m_build->made.waitForFinished();
    // Deleting through the guarded pointer does nothing if no panel was made or it is already
    // gone.
    delete m_panel.data();
}

// Copies the records into plain values that a worker can use without touching the store. In the
// result, a document without an owner means the user's own.
FillSource AutoFillController::loadSources(DataStore &store, std::optional<qint64> selfPersonId)
{
    FillSource source;
    for (const auto &document : store.all<Document>()) {
        // A document of no person or of the user's own record is the user's.
        const std::optional<qint64> owner =
            isDocumentForPerson(*document, selfPersonId) ? std::nullopt : document->personId();
        source.docs.append({document->id(), document->type(), document->name(), document->number(),
                            document->holder(), owner});
    }
    auto people = store.all<Person>();
    // The stable sort keeps people with equal creation times in the order the store gave them, so
    // the list does not shuffle between builds.
    std::stable_sort(people.begin(), people.end(),
                     [](const auto &a, const auto &b) { return a->createdAt() < b->createdAt(); });
    for (const auto &person : peopleExcludingSelf(people, selfPersonId)) {
        source.people.append({person->id(), person->name(), person->relation(), person->phone(), person->address(),
                              person->realName()});
    }
    for (const auto &entry : store.all<ProfileEntry>())
        source.profile.insert(entry->key(), entry->value());
    return source;
}

// Builds the log's title and result from the label and the masked form; the full value is not a
// parameter, so it cannot reach the log from here. An English title reads as "AutoFill: ", the
// label, the masked value in parentheses and, when the target's name is known, an arrow and that
// name.
std::pair<QString, QString> AutoFillController::logTexts(const FillItem &item, FieldInserter::Outcome outcome,
                                                         const std::optional<QString> &appName,
                                                         const QString &language)
{
    const bool en = language == QLatin1String("en");
    QString title = en ? QStringLiteral("AutoFill: ") + item.label(language) + QStringLiteral(" (") + item.masked
                             + QStringLiteral(")")
                       : QStringLiteral("表单速填：") + item.title + QStringLiteral("的") + item.fieldLabel
                             + QStringLiteral("（") + item.masked + QStringLiteral("）");
    if (appName && !appName->isEmpty())
        title += QStringLiteral(" → ") + *appName;
    QString result;
    switch (outcome) {
    case FieldInserter::Outcome::inserted:
    case FieldInserter::Outcome::typed:
        result = en ? QStringLiteral("Filled in") : QStringLiteral("已填入");
        break;
    case FieldInserter::Outcome::pasted:
        result = en ? QStringLiteral("Pasted") : QStringLiteral("已粘贴");
        break;
    case FieldInserter::Outcome::copied:
        result = en ? QStringLiteral("Copied, ready to paste") : QStringLiteral("已复制，待粘贴");
        break;
    case FieldInserter::Outcome::failed:
        result = en ? QStringLiteral("Not filled in: no clipboard") : QStringLiteral("未填入：没有剪贴板");
        break;
    }
    return {title, result};
}

void AutoFillController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // A new query selects its first match, so that Return can fill it straight away.
    refreshVisible(true);
}

void AutoFillController::setSelection(const QString &id)
{
    // An empty id means no selection and is stored as none, so clearing twice emits one signal.
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_selection)
        return;
    m_selection = next;
    emit selectionChanged();
}

void AutoFillController::setNumbersOnly(bool on)
{
    if (on == m_numbersOnly)
        return;
    m_numbersOnly = on;
    emit numbersOnlyChanged();
    // Switching the filter leaves the selection alone, unlike a new query.
    refreshVisible(false);
}

void AutoFillController::showAll()
{
    setNumbersOnly(false);
    // Dropping the filter may have started a worker; its result is awaited here so that the first
    // row is picked from the full list.
    settleMatching();
    selectFirstVisible();
}

QString AutoFillController::ownerCheckError() const
{
    const OwnerAuthenticator &authenticator = *m_deps.owner;
    return authenticator.isAvailable() ? QString() : authenticator.errorString();
}

// Chooses the cheapest way to the rows: the ready list when nothing filters, a match on this
// thread when the work is small, otherwise a worker whose result arrives through settleMatching().
// With `selectFirst` false the selection is left as it is.
void AutoFillController::refreshVisible(bool selectFirst)
{
    const bool blank = m_query.trimmed().isEmpty();
    if (blank && !m_numbersOnly) {
        // Also disowns a worker still running for an older query: settleMatching() then ignores
        // its finish, which would otherwise replace these rows.
        setMatching(false);
        showVisible(m_rows, selectFirst);
        return;
    }
    const auto offeredCount = m_numbersOnly ? std::count_if(m_items.cbegin(), m_items.cend(),
                                                            [](const FillItem &item) {
                                                                return item.field == FillItem::Field::number;
                                                            })
                                            : m_items.size();
    // A blank query stays on this thread at any size, and so does a list of exactly
    // WorkerMatchAbove entries.
    if (blank || offeredCount <= WorkerMatchAbove) {
        setMatching(false);
        showVisible(matchingRows(m_items, m_rows, m_query, m_numbersOnly), selectFirst);
        return;
    }
    // Typing on while a worker matches: only the newest query's result is shown. The worker
    // also picks the rows, so the GUI thread only swaps them into the list.
    m_selectFirstOnMatch = selectFirst || (m_matching && m_selectFirstOnMatch);
    // The worker gets its own copies, so the members may be replaced meanwhile. An earlier run is
    // not cancelled; the watcher just stops following it.
    m_matchWatcher.setFuture(
        QtConcurrent::run([items = m_items, rows = m_rows, query = m_query, numbersOnly = m_numbersOnly] {
            return matchingRows(items, rows, query, numbersOnly);
        }));
    // The watcher reports through the event loop, so the finish cannot arrive before this flag is
    // set.
    setMatching(true);
}

void AutoFillController::showVisible(const QList<AutoFillRow> &rows, bool selectFirst)
{
    m_visible->setRows(rows);
    if (selectFirst)
        selectFirstVisible();
}

void AutoFillController::setMatching(bool matching)
{
    m_matching = matching;
}

// Shows the pending match, blocking until the worker is done if need be. Key handling calls it
// early to act on the list for the text just typed; the queued finish then finds nothing pending
// and does nothing.
void AutoFillController::settleMatching()
{
    if (!m_matching)
        return;
    const QList<AutoFillRow> matched = m_matchWatcher.result();
    setMatching(false);
    showVisible(matched, std::exchange(m_selectFirstOnMatch, false));
}

void AutoFillController::selectFirstVisible()
{
    const auto &shown = m_visible->rows();
    setSelection(shown.isEmpty() ? QString() : shown.first().id);
}

// Only the sign of `step` counts, and the ends do not wrap: in five rows, down from row 4 stays at
// 4 and up from row 0 stays at 0. A selection that is missing or filtered out counts as row 0, so
// down leads to row 1.
void AutoFillController::moveSelection(int step)
{
    settleMatching();
    const auto &shown = m_visible->rows();
    const int n = int(shown.size());
    if (n == 0)
        return;
    const int found = m_selection ? m_visible->indexOf(*m_selection) : -1;
    const int at = std::max(found, 0);
    const int next = step > 0 ? std::clamp(at + 1, 0, n - 1) : std::max(std::min(at, n) - 1, 0);
    setSelection(shown.at(next).id);
}

// A panel that is fading out counts as hidden, so toggle() during the fade opens it again.
bool AutoFillController::isShown() const
{
    return m_panel && m_panel->isVisible() && !m_hiding;
}

void AutoFillController::toggle()
{
    if (isShown())
        hide();
    else
        show(false);
}

// Opens the panel, or resets one already open: the query is cleared, the filter set as asked and
// the first row selected. Without a reader for the sources nothing happens.
void AutoFillController::show(bool numbersOnly)
{
    if (!m_deps.readSources)
        return;
    // Captured first, because activating the panel below takes the focus from the window to be
    // filled.
    m_target = m_deps.captureTarget ? m_deps.captureTarget() : FieldInserter::Target{};
    emit targetChanged();
    // Asked again at each opening, since the answer can change while the program runs.
    m_trusted = m_deps.trusted();
    emit trustedChanged();
    m_release.stop();
    // Marks the candidates as in use: builds are kept and saves lead to new ones until release()
    // clears it.
    m_held = true;
    // Making ten thousand candidates takes longer than a frame: the panel opens at once and
    // lists them when the worker is done. Outdated ones could fill a value no longer stored.
    if (!current(currentLanguage())) {
        if (m_built)
            dropItems();
        startBuild();
    }
    // Loading means that a build runs and there is nothing to list yet; a rebuild behind a filled
    // list does not count.
    const bool loading = !m_built && m_build.has_value();
    if (loading != m_loading) {
        m_loading = loading;
        emit itemsChanged();
    }
    // Filter and query are set directly and not through their setters, which would each refresh
    // the list before the one refresh below.
    if (numbersOnly != m_numbersOnly) {
        m_numbersOnly = numbersOnly;
        emit numbersOnlyChanged();
    }
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    refreshVisible(true);

    AssistPanel *panel = m_panel ? m_panel.data() : makePanel();
    QScreen *screen = m_deps.screen ? m_deps.screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centred across the usable area, with the top edge a fifth of the way down: 200 pixels below
    // the top of an area 1000 high.
    panel->setGeometry(area.x() + area.width() / 2 - Width / 2, area.y() + qRound(area.height() * 0.2), Width,
                       Height);
    // An opening during the fade-out keeps the panel: the fade-in drops the fade's end step.
    m_hiding = false;
    markAsPanelWindow(panel);
    m_fade->fadeIn(0);
    panel->requestActivate();
    // Starts the grace period in which panelDidResignKey() takes the focus back instead of
    // closing.
    m_shownAt.start();
    emit focusRequested();
}

// Loads the view's QML ahead of the first opening. Once a panel exists there is nothing to
// prepare, and makePanel() drops the component.
void AutoFillController::prepare()
{
    if (!m_panel && !m_preparedView)
        m_preparedView = std::make_unique<QQmlComponent>(panelEngine(), QUrl(QString::fromLatin1(ViewUrl)));
}

QString AutoFillController::currentLanguage() const
{
    return m_deps.language ? m_deps.language() : QStringLiteral("zh");
}

// Candidates are current only if no relevant save came after their build began and the language is
// still the one their labels were made in.
bool AutoFillController::current(const QString &language) const
{
    return m_built && m_builtVersion == m_version && language == m_language;
}

// Reads the sources and makes candidates and rows off this thread. A call during a running build
// does nothing; installBuild() and the settle timer see to a later one.
void AutoFillController::startBuild()
{
    if (m_build)
        return;
    const QString language = currentLanguage();
    QFuture<FillSource> reading = m_deps.readSources();
    Build build;
    // Taken once the reading began: the pending changes it saved first are in what it reads.
    build.version = m_version;
    // The worker also pays the pinyin transliterator's one-time set-up.
    build.made = reading.then(QtFuture::Launch::Async, [language, make = m_deps.buildItems](FillSource source) {
        QList<FillItem> items = make(source, language);
        QList<AutoFillRow> rows = AutoFillRow::of(items, language);
        return Built{std::move(source), language, std::move(items), std::move(rows)};
    });
    // Stored before the watcher gets the future, because installBuild() ignores a finish without a
    // matching m_build.
    m_build = std::move(build);
    m_buildWatcher.setFuture(m_build->made);
}

void AutoFillController::installBuild()
{
    if (!m_build || !m_build->made.isFinished())
        return;
    Build build = std::move(*m_build);
    // Emptied before anything else, so that startBuild() can run again even when this result is
    // thrown away.
    m_build.reset();
    const bool wasLoading = std::exchange(m_loading, false);
    // Released while it ran, or the records could not be read: nothing is kept.
    if (!m_held || build.made.resultCount() == 0) {
        if (wasLoading)
            emit itemsChanged();
        return;
    }
    // Taken out, so that neither the future nor the watcher keeps a copy.
    Built built = build.made.takeResult();
    m_source = std::move(built.source);
    m_language = std::move(built.language);
    m_items = std::move(built.items);
    m_rows = std::move(built.rows);
    m_built = true;
    // The version from the start of the build, not the present one: begun at 4 with a save during
    // it, the list is marked 4 against a counter of 5, so current() is false and the timer starts
    // another build.
    m_builtVersion = build.version;
    emit itemsChanged();
    // Made again under the user's eyes: the selection stays while its candidate does.
    const bool selectionKept = m_selection && std::any_of(m_items.cbegin(), m_items.cend(), [&](const FillItem &item) {
                                   return item.id == *m_selection;
                               });
    // The first row is selected when the list first appears or the selected candidate is gone.
    refreshVisible(wasLoading || !selectionKept);
    // Saved while it read: made again once the saves settle.
    if (m_builtVersion != m_version)
        m_sourcesSettle.start();
}

void AutoFillController::sourcesChanged()
{
    // Counted even while nothing is held, so the next show() notices that its candidates are
    // outdated; a rebuild is scheduled only while they are in use.
    ++m_version;
    if (m_held)
        m_sourcesSettle.start();
}

void AutoFillController::followSaves(DataStore &store)
{
    // Only the three record types that loadSources() lists candidates from matter; saves of others
    // cost no rebuild.
    connect(&store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
        if (models.contains(Document::staticSchema().typeName) || models.contains(Person::staticSchema().typeName)
            || models.contains(ProfileEntry::staticSchema().typeName))
            sourcesChanged();
    });
}

void AutoFillController::dropItems()
{
    // Assigned anew: a cleared list keeps its buffer.
    m_items = QList<FillItem>();
    m_rows = QList<AutoFillRow>();
    m_source = FillSource();
    m_built = false;
    // Cleared first, so that settleMatching() does not ask the empty future set next for a result.
    setMatching(false);
    // Replacing the future lets go of the last match's rows, which would otherwise keep stored
    // values in memory.
    m_matchWatcher.setFuture(QFuture<QList<AutoFillRow>>());
    m_visible->clear();
    emit itemsChanged();
}

void AutoFillController::release()
{
    if (isShown())
        return;
    // Also tells installBuild() to discard a build that is still running.
    m_held = false;
    m_sourcesSettle.stop();
    dropItems();
}

// Starts the fade-out and the countdown to release() together. A second call during the fade is
// ignored, so neither starts over.
void AutoFillController::hide()
{
    if (!m_panel || !m_panel->isVisible() || m_hiding)
        return;
    m_hiding = true;
    m_release.start();
    QPointer<AutoFillController> self = this;
    m_fade->fadeOut(FadeOutMs, [self] {
        if (self)
            self->m_hiding = false;
    });
}

AssistPanel *AutoFillController::makePanel()
{
    auto *panel = new AssistPanel(text("表单速填"), QStringLiteral("autofill-panel"));
    QPointer<AutoFillController> self = this;
    panel->onCancel = [self] {
        if (self)
            self->hide();
    };
    panel->setColor(Qt::transparent);
    // On the window itself the filter sees keys before the items inside do, so Return and the
    // arrows work while the search field has the focus.
    panel->installEventFilter(this);
    m_fade = new PanelFade(panel);
    connect(panel, &QWindow::activeChanged, this, [this] {
        // m_panel is set only at the end of makePanel(), so focus changes while the view is being
        // built are ignored.
        if (m_panel && !m_panel->isActive())
            panelDidResignKey();
    });
    QQuickItem *view = createPanelView(QUrl(QString::fromLatin1(ViewUrl)),
                                       {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)}}, panel);
    panel->setView(view);
    m_panel = panel;
    m_preparedView.reset();
    return panel;
}

// Returning true consumes the key; any other key goes on to the view, where it can be typed into
// the query.
bool AutoFillController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panel || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        fill();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void AutoFillController::panelDidResignKey()
{
    // While a fill is under way the authentication dialog takes the focus, and that must not close
    // the panel.
    if (!m_panel || !m_panel->isVisible() || m_hiding || m_working)
        return;
    // The target taking the focus back right after the panel opened.
    if (m_shownAt.isValid() && m_shownAt.elapsed() < RefocusGraceMs) {
        m_panel->requestActivate();
        return;
    }
    hide();
}

void AutoFillController::openPermissions()
{
    hide();
    m_deps.windows->openPermissions();
}

void AutoFillController::setWorking(bool working)
{
    if (working == m_working)
        return;
    m_working = working;
    // The desktop's authentication dialog must not sit under the panel.
    if (m_panel)
        m_panel->setFlag(Qt::WindowStaysOnTopHint, !working);
    emit workingChanged();
}

// Starts filling the candidate `id`, or the selected one when it is empty. Nothing is delivered
// here: the item goes to the owner check, and the rest follows from its answer.
void AutoFillController::fill(const QString &id)
{
    if (m_working)
        return;
    // Return pressed right after typing must take the new query's first match, not a row of the
    // list before it.
    settleMatching();
    const QString wanted = id.isEmpty() ? m_selection.value_or(QString()) : id;
    if (wanted.isEmpty())
        return;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const FillItem &i) { return i.id == wanted; });
    if (found == m_items.cend())
        return;
    // A password field is refused before the owner is asked, so nobody authenticates for nothing.
    if (m_target.isSecure) {
        if (m_deps.hud)
            m_deps.hud(text("这是密码框，岚朵不会往里填"), QStringLiteral("lock.fill"), 2.2);
        return;
    }
    // Copied because a rebuild can replace m_items while the authentication dialog is open.
    const FillItem item = *found;
    setWorking(true);
    QPointer<AutoFillController> self = this;
    m_deps.owner->authenticateOwner(text("填入%1").arg(item.label(m_language)), this,
                                   [self, item](bool authenticated) {
                                       // The answer may come after the controller is gone; the
                                       // guarded pointer then drops it.
                                       if (self)
                                           self->ownerAnswered(item, authenticated);
                                   });
}

void AutoFillController::ownerAnswered(const FillItem &item, bool authenticated)
{
    if (!authenticated) {
        setWorking(false);
        if (m_panel && m_panel->isVisible())
            m_panel->requestActivate();
        return;
    }
    // The full value is looked up only after a yes, in the sources as they are now: an edit
    // rebuilt in the meantime is used, and a record deleted since gives none and ends the fill.
    const auto value = FillItem::text(item.id, m_source);
    if (!value || value->isEmpty()) {
        setWorking(false);
        return;
    }
    performFill(item, *value);
}

// Takes the item and the value by copy, because the coroutine suspends and the caller's variables
// are gone when it resumes.
QCoro::Task<void> AutoFillController::performFill(FillItem item, QString value)
{
    QPointer<AutoFillController> self = this;
    // The panel has to give up the focus before the delivery; the pause leaves the desktop time to
    // hand it back to the target. A negative setting counts as no pause.
    hide();
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(0, m_deps.deliveryPauseMs)));
    if (!self)
        co_return;
    // A copy, since show() can set a new target while the delivery is awaited.
    const FieldInserter::Target target = m_target;
    const FieldInserter::Outcome outcome = co_await m_deps.deliver(value, target);
    if (!self)
        co_return;
    // Logged whatever the outcome, so copies left to paste and failures appear too.
    if (m_deps.log) {
        const auto [title, result] = logTexts(item, outcome, target.appName, m_language);
        m_deps.log(ActionLog{QStringLiteral("autofill"), title, QString(), result, QStringLiteral("auto"), 0});
    }
    if (m_deps.hud) {
        // A copied value still needs the user to paste it, so that message says how and stays
        // longer than the one for a finished fill.
        if (outcome == FieldInserter::Outcome::copied)
            m_deps.hud(text("已复制%1，按 Ctrl+V 粘贴（60 秒后自动清除）").arg(item.fieldLabel),
                      QStringLiteral("doc.on.clipboard.fill"), 4);
        else if (outcome == FieldInserter::Outcome::failed)
            m_deps.hud(text("没能填入%1：这台电脑上没有可用的剪贴板").arg(item.fieldLabel),
                      QStringLiteral("exclamationmark.triangle.fill"), 4);
        else
            m_deps.hud(text("已填入 %1 · %2").arg(item.title, item.masked), QStringLiteral("checkmark.circle.fill"),
                      2.2);
    }
    // Held until now, so fill() refuses a second candidate while this one is being delivered.
    setWorking(false);
}
