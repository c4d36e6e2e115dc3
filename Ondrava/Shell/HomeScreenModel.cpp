/*
 * Gathers the home screen's data from the store, the plan figures and the functions in HomeDeps,
 * and keeps the last result for the view to read. refresh() rebuilds the brief, the upcoming rows
 * and the cards in one pass; saves reach it through a timer, while plan changes and a new day call
 * it directly. Rows and cards have their own signals, sent when their content differs, and
 * `changed` covers the rest. The remaining methods mostly pass a tap on to the navigator, and
 * generateBrief() runs an outside generator and then reads back what it stored.
 */
#include "HomeScreenModel.h"

#include "AppLanguage.h"
#include "BriefingSignals.h"
#include "Cards.h"
#include "DataStore.h"
#include "Navigator.h"
#include "PersonDays.h"
#include "PlanFigures.h"
#include "RecordLabels.h"
#include "SelfPerson.h"

#include <algorithm>
#include <cmath>


namespace {

// Named apart from QObject::tr, which would hide it inside the member functions.
QString localized(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

QString levelColor(DocLevel level)
{
    // Every level other than soon is shown as danger.
    return level == DocLevel::soon ? QStringLiteral("warning") : QStringLiteral("danger");
}

// A refresh reads the upcoming days and every card's figure: a while in a large store.
constexpr qint64 kSavesRefreshEveryMs = 500;

} // namespace

// m_today reads the clock through m_deps, because deps has been moved from by then. This relies on
// m_deps being declared before m_today, as members are initialised in declaration order.
HomeScreenModel::HomeScreenModel(DataStore *store, Navigator *navigator, HomeDeps deps, QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator), m_deps(std::move(deps)),
      m_today(Day::fromLocal(m_deps.clock->now()))
{
    if (m_store) {
        connect(m_store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            // The records the home shows; a chat's messages, the inbox and the like leave it as it is.
            static const QSet<QString> shown{
                UserCard::staticSchema().typeName,    BriefingRecord::staticSchema().typeName,
                Document::staticSchema().typeName,    Person::staticSchema().typeName,
                Reminder::staticSchema().typeName,    ProfileEntry::staticSchema().typeName,
                ExpenseRecord::staticSchema().typeName, MoodRecord::staticSchema().typeName,
                HealthRecord::staticSchema().typeName, Meal::staticSchema().typeName,
                AssetRecord::staticSchema().typeName, Note::staticSchema().typeName};
            // A refresh already waiting will pick up this save too, so the timer is not restarted;
            // restarting it would let a steady run of saves push the refresh back without end.
            if (!models.intersects(shown) || m_refreshAfterSaves.isActive())
                return;
            // A save 120 ms after the last refresh waits another 380 ms. After 900 ms the wait is
            // 0, which still runs from the event loop and not inside the save. Before the first
            // refresh the timer counts as run out.
            const qint64 since = m_refreshed.isValid() ? m_refreshed.elapsed() : kSavesRefreshEveryMs;
            m_refreshAfterSaves.start(int(std::max<qint64>(0, kSavesRefreshEveryMs - since)));
        });
        m_refreshAfterSaves.setSingleShot(true);
        connect(&m_refreshAfterSaves, &QTimer::timeout, this, &HomeScreenModel::refresh);
    }
    // The plans are followed through their figures, which are worked out after their saves.
    if (m_deps.plans)
        connect(m_deps.plans, &PlanFigures::changed, this, &HomeScreenModel::refresh);
    // Which screens the window has decides the cards alone.
    if (m_nav)
        connect(m_nav, &Navigator::availableRoutesChanged, this, [this] {
            // The brief and the upcoming rows do not depend on routes, so they are not read again.
            // `changed` is still needed for cardsOffered and canAddDocument.
            setCards(readCards());
            emit changed();
        });
    // briefingState is derived from the brief, the loading flag and the key, so both signals are
    // passed on to its own notifier.
    connect(this, &HomeScreenModel::changed, this, &HomeScreenModel::briefingStateChanged);
    connect(this, &HomeScreenModel::loadingChanged, this, &HomeScreenModel::briefingStateChanged);
    refresh();
}

void HomeScreenModel::setToday(const Day &day)
{
    m_today = day;
    refresh();
}

void HomeScreenModel::takeToday()
{
    const Day day = Day::fromLocal(m_deps.clock->now());
    // Showing the screen again on the same day costs no reading of the store.
    if (!(day == m_today))
        setToday(day);
}

void HomeScreenModel::refresh()
{
    // Whatever led here, the pending refresh is now covered by this one, and restarting the clock
    // spaces the next save from this point.
    m_refreshAfterSaves.stop();
    m_refreshed.start();
    m_briefing = todayBriefing();
    // Stays empty when there are no plans, in which case the upcoming list gets no plan rows.
    std::function<QList<Upcoming>(const Day &)> planRows;
    if (m_deps.plans)
        planRows = [plans = m_deps.plans](const Day &today) {
            return planUpcomingRows(plans->items(), today, currentLanguage());
        };
    UpcomingHead head = m_store ? upcomingHead(*m_store, m_today, m_deps.selfPerson->id(), planRows, kUpcomingShown)
                                : UpcomingHead();
    m_upcoming = std::move(head.rows);
    m_upcomingTotal = head.total;
    // m_upcoming is replaced each time, but the view's rows only when a visible value differs, so
    // an unrelated save does not make the view rebuild its list. The day label is part of the
    // comparison, so rows can change with the date alone.
    QVariantList rows = rowsOf(m_upcoming);
    if (rows != m_upcomingRows) {
        m_upcomingRows = std::move(rows);
        emit upcomingChanged();
    }
    setCards(readCards());
    emit changed();
}

void HomeScreenModel::setCards(QVariantList cards)
{
    // Subtitles are part of the cards, so a new count or sum is enough to send the signal, while
    // an identical list is dropped.
    if (cards == m_cards)
        return;
    m_cards = std::move(cards);
    emit cardsChanged();
}

QString HomeScreenModel::greetingFor(int hour, const QString &userName)
{
    QString greeting;
    // Both ends of each range are included: 10 is still morning, 11 is noon, 17 is afternoon.
    // Hours from 18 to 4 fall through to the evening greeting.
    if (hour >= 5 && hour <= 10)
        greeting = localized("早上好");
    else if (hour >= 11 && hour <= 13)
        greeting = localized("中午好");
    else if (hour >= 14 && hour <= 17)
        greeting = localized("下午好");
    else
        greeting = localized("晚上好");
    return userName.isEmpty() ? greeting : greeting + localized("，") + userName;
}

QString HomeScreenModel::greeting() const
{
    return greetingFor(m_deps.clock->now().time().hour(), m_deps.userName ? m_deps.userName() : QString());
}

QString HomeScreenModel::dateLine() const
{
    return m_today.shortText(currentLanguage());
}

QVariantList HomeScreenModel::rowsOf(const QList<Upcoming> &list) const
{
    QVariantList rows;
    for (qsizetype i = 0; i < list.size() && i < kUpcomingShown; ++i) {
        const Upcoming &row = list[i];
        rows << QVariantMap{{"id", row.id}, {"title", row.title}, {"sub", row.sub},
                            {"trailing", upcomingDayLabel(row)}, {"tone", levelColor(row.level)},
                            {"kind", row.kind}, {"refId", row.refId}};
    }
    return rows;
}

QVariantList HomeScreenModel::readCards() const
{
    QVariantList list;
    if (!m_store)
        return list;
    for (const auto &card : m_store->all<UserCard>({}, {SortDescriptor{QStringLiteral("position"), true}})) {
        // Without a navigator no screen can be shown, so every known card is left out and just the
        // unknown keys remain.
        const auto known = Cards::card(card->key());
        // A card whose screen the window was built without stays off the home screen.
        if (known && !(m_nav && m_nav->canShow(Route::forCardKey(card->key()).kind)))
            continue;
        // An unknown key keeps its place but shows nothing.
        list << QVariantMap{{"key", card->key()}, {"known", known.has_value()},
                            {"title", known ? Cards::title(*known) : QString()},
                            {"subtitle", known ? cardSubtitle(card->key()) : QString()}};
    }
    return list;
}

bool HomeScreenModel::cardsOffered() const
{
    if (!m_nav)
        return false;
    const auto &all = Cards::all();
    return std::any_of(all.begin(), all.end(),
                       [this](const Cards::Card &card) { return m_nav->canShow(Route::forCardKey(card.key).kind); });
}

bool HomeScreenModel::canAddDocument() const
{
    return m_nav && m_nav->canShow(Route::Case::doc);
}

// Works out the line under a card from its key, reading the store anew at each call. readCards()
// calls it for every known card on each refresh, so a slow branch here slows the whole home
// screen.
QString HomeScreenModel::cardSubtitle(const QString &key) const
{
    if (!m_store)
        return {};
    DataStore &store = *m_store;
    const std::optional<qint64> selfId = m_deps.selfPerson->id();
    if (key == QLatin1String("documents")) {
        const qint64 count = store.context().count<Document>();
        if (count <= 0)
            return localized("还没有档案");
        const qint64 due = store.dueDocumentCount(m_today);
        return localizedCount(QStringLiteral("%n 份档案 · "), count)
            + (due == 0 ? localized("均在有效期") : localized("%1 份即将到期").arg(due));
    }
    if (key == QLatin1String("birthdays")) {
        std::optional<std::pair<QString, qint64>> best;
        const auto consider = [&](const QString &name, qint64 days) {
            // Strictly less: when two birthdays are equally near, the one considered first keeps
            // its place. The user's own is considered last and so loses a tie.
            if (!best || days < best->second)
                best = std::make_pair(name, days);
        };
        // Read as values: the whole list of people is passed over, none made into a record.
        store.context().visit<Person>(
            {Person::f_id, Person::f_name, Person::f_birthMonth, Person::f_birthDay, Person::f_lunarBirthday},
            FetchDescriptor{Person::q(Person::f_birthMonth).isNotNull() && Person::q(Person::f_birthDay).isNotNull(), {},
                            std::nullopt, 0},
            [&](const QVariantList &row) {
                // The user's own record is passed over here because their birthday is taken from
                // the profile below; otherwise it could be counted twice, once under the name.
                if (selfId && row.at(0).toLongLong() == *selfId)
                    return;
                if (const auto next = nextBirthday(m_today, row.at(2).toInt(), row.at(3).toInt(), row.at(4).toBool()))
                    consider(row.at(1).toString(), next->dayNumber() - m_today.dayNumber());
            });
        if (const auto own = selfBirthday(store.profileValues()); own && own->month && own->day) {
            // The difference of day numbers gives the days left, so a birthday today counts as 0.
            if (const auto next = nextBirthday(m_today, *own->month, *own->day, own->lunar))
                consider(localized("我"), next->dayNumber() - m_today.dayNumber());
        }
        if (!best)
            return localized("还没有亲友生日");
        return localizedCount(QStringLiteral("下一个：%1，%n 天后"), best->second).arg(best->first);
    }
    if (key == QLatin1String("finance")) {
        // The month's rows as values: a month of a busy ledger is a thousand of them.
        QList<Expense> expenses;
        // The query has a lower bound only, the first of the month, so expenses dated in later
        // months are read as well; the year and month go to monthSummary() along with the rows.
        store.context().visit<ExpenseRecord>(
            {ExpenseRecord::f_amount, ExpenseRecord::f_category, ExpenseRecord::f_date},
            FetchDescriptor{ExpenseRecord::q(ExpenseRecord::f_date) >= Day{m_today.year, m_today.month, 1}.dayNumber(),
                            {ExpenseRecord::q(ExpenseRecord::f_date).descending()}, std::nullopt, 0},
            [&](const QVariantList &row) {
                expenses.append({row.at(0).toDouble(), row.at(1).toString(), Day::fromDayNumber(row.at(2).toLongLong())});
            });
        const auto summary = Expense::monthSummary(expenses, m_today.year, m_today.month);
        QString text = localized("本月支出 ") + amountText(summary.spent);
        // A missing budget function counts as 0, and a budget of 0 or less leaves the budget part
        // out.
        const double budget = m_deps.monthlyBudget ? m_deps.monthlyBudget() : 0;
        if (budget > 0)
            text += localized(" / 预算 ") + amountText(budget);
        return text;
    }
    if (key == QLatin1String("mood")) {
        // The last week's, newest first: nothing older is shown.
        const auto moods = store.fetch<MoodRecord>(FetchDescriptor{
            MoodRecord::q(MoodRecord::f_date) >= m_today.dayNumber() - 6, {SortDescriptor{QStringLiteral("date"), false}},
            std::nullopt, 0});
        // The newest record comes first, so looking at that one is enough to know whether today
        // has a mood.
        if (!moods.isEmpty() && moods.first()->day() == m_today)
            return localized("今天：") + moodLabel(moods.first()->score());
        // Today minus 6 makes seven days with today included. The mean is taken over records, not
        // days: scores of 3, 4 and 4 give 11 / 3, shown as 3.7.
        double sum = 0;
        int count = 0;
        for (const auto &mood : moods) {
            if (mood->date() >= m_today.dayNumber() - 6) {
                sum += mood->score();
                ++count;
            }
        }
        if (count > 0)
            return localized("近 7 天平均 ") + QString::asprintf("%.1f", sum / count) + localized(" · 今天还没记录");
        return localized("今天感觉怎么样？");
    }
    if (key == QLatin1String("health")) {
        // Sorted newest first with a limit of 1, so a single weight record is read.
        const auto latest = store.fetch<HealthRecord>(FetchDescriptor{
            HealthRecord::q(HealthRecord::f_kind) == QStringLiteral("weight"), {SortDescriptor{QStringLiteral("at"), false}}, 1, 0});
        const std::shared_ptr<HealthRecord> weight = latest.isEmpty() ? nullptr : latest.first();
        if (!weight)
            return localized("记录身高、体重与过敏史");
        const double w = weight->value();
        bool ok = false;
        const auto profile = store.profileValues();
        const double h = profile.value(QStringLiteral("height_cm")).trimmed().toDouble(&ok);
        if (profile.contains(QStringLiteral("height_cm")) && ok && std::isfinite(h) && h > 0 && w > 0) {
            // Height is in centimetres: 70 kg at 175 cm is 70 / (1.75 * 1.75), shown as 22.9 and
            // classed as 正常. A value exactly on a limit belongs to the higher class, so 24 is
            // already 超重.
            const double bmi = w / ((h / 100) * (h / 100));
            const char *category = bmi < 18.5 ? "偏瘦" : bmi < 24 ? "正常" : bmi < 28 ? "超重" : "肥胖";
            return QStringLiteral("BMI ") + QString::asprintf("%.1f", bmi) + QStringLiteral(" · ") + localized(category);
        }
        // The shortest text that reads back as the same number: 68.5 stays as it is and 70 becomes
        // "70.0". A text with an exponent gets no ".0", which would garble it.
        QString number = QString::number(w, 'g', QLocale::FloatingPointShortest);
        if (!number.contains(u'.') && !number.contains(u'e'))
            number += QStringLiteral(".0");
        return localized("体重 ") + number + QStringLiteral("kg");
    }
    if (key == QLatin1String("diet")) {
        qint64 calories = 0;
        for (const auto &meal : store.mealsOn(m_today))
            calories += meal->calories();
        // No meals and meals that add up to 0 calories both lead to the invitation to take a
        // photo.
        if (calories > 0)
            return localized("今天 %1 kcal").arg(calories);
        return localized("选一张照片") + localized("估算热量");
    }
    if (key == QLatin1String("assets")) {
        bool ok = false;
        const qint64 count = store.context().count<AssetRecord>({}, &ok);
        // A failed count shows the same general text as an empty list, not a number.
        return ok && count > 0 ? localizedCount(QStringLiteral("%n 项资产"), count) : localized("账号、密码与订阅");
    }
    if (key == QLatin1String("notes")) {
        const qint64 count = store.context().count<Note>();
        return count > 0 ? localizedCount(QStringLiteral("%n 条笔记"), count) : localized("随手记点什么");
    }
    if (key == QLatin1String("repayments"))
        return m_deps.plans ? m_deps.plans->monthLine(m_today, currentLanguage()) : localized("还款");
    // Reached by every key not matched above. A card newly added to the catalogue shows the count
    // of open reminders until it has a branch of its own.
    const qint64 open = store.context().count<Reminder>(Reminder::q(Reminder::f_done) == false);
    return open > 0 ? localized("%1 项待办").arg(open) : localized("没有待办");
}

std::optional<Briefing> HomeScreenModel::todayBriefing() const
{
    if (!m_store)
        return std::nullopt;
    const auto record = m_store->first<BriefingRecord>(BriefingRecord::q(BriefingRecord::f_date) == m_today.dayNumber());
    // No record for the day and content that decode() gives no brief for both end as "no brief".
    return record ? Briefing::decode(record->content()) : std::nullopt;
}

QVariantList HomeScreenModel::briefingItems() const
{
    QVariantList list;
    if (m_briefing) {
        for (const auto &item : m_briefing->items)
            list << QVariantMap{{"title", item.title}, {"detail", item.detail}};
    }
    return list;
}

bool HomeScreenModel::canBrief() const
{
    // A function left unset in HomeDeps counts as a no. Both key and consent are needed, so
    // briefingState() can say "empty" for lack of consent while this is false.
    return m_deps.hasApiKey && m_deps.hasApiKey() && m_deps.aiConsent && m_deps.aiConsent();
}

QString HomeScreenModel::briefingState() const
{
    // The order matters: an existing brief wins over loading, so it stays on screen while a forced
    // run makes a new one.
    if (m_briefing)
        return QStringLiteral("brief");
    if (m_loading)
        return QStringLiteral("loading");
    if (m_deps.hasApiKey && m_deps.hasApiKey())
        return QStringLiteral("empty");
    return QStringLiteral("setup");
}

QString HomeScreenModel::setupLine() const
{
    // Counts the whole list, not only the rows the screen shows.
    const qsizetype count = m_upcomingTotal;
    return count > 0 ? localizedCount(QStringLiteral("今天有 %n 件事值得留意。"), count) : localized("今天没有需要特别留意的事。");
}

void HomeScreenModel::openModelSetup()
{
    if (m_nav)
        m_nav->go(Route::make(Route::Case::model));
}

void HomeScreenModel::askBox(bool voice)
{
    if (m_nav)
        m_nav->openChat(std::nullopt, voice);
}

void HomeScreenModel::openUpcoming(int index)
{
    // The index refers to the rows last given to the view, which are built from this list in the
    // same order. Working on a local copy keeps `row` valid even if the call below leads to a
    // refresh.
    const auto list = upcoming();
    if (!m_nav || index < 0 || index >= list.size())
        return;
    const Upcoming &row = list[index];
    m_nav->openInChat(row.kind, row.refId, row.title, row.sub, QString(), QStringLiteral("首页"));
}

void HomeScreenModel::openCard(const QString &key)
{
    // Checked again at the tap, since the key comes from the view and may belong to a card without
    // a screen.
    if (m_nav && m_nav->canShow(Route::forCardKey(key).kind))
        m_nav->go(Route::forCardKey(key));
}

void HomeScreenModel::openBriefingItem(int index)
{
    if (!m_nav || !m_briefing || index < 0 || index >= m_briefing->items.size())
        return;
    const auto &item = m_briefing->items[index];
    // A brief's item has no record behind it, so it is opened as a note with reference 0 and takes
    // its own prompt along, where an upcoming row passes an empty one.
    m_nav->openInChat(QStringLiteral("note"), 0, item.title, item.detail, item.prompt, QStringLiteral("首页"));
}

void HomeScreenModel::addDocument()
{
    if (canAddDocument())
        m_nav->go(Route::numbered(Route::Case::doc, 0));
}

void HomeScreenModel::manageCards()
{
    // The explore tab holds the card library from which the home cards are picked.
    if (m_nav)
        m_nav->switchTab(AppTab::explore);
}

void HomeScreenModel::generateBrief(bool force)
{
    // One run at a time, even when forced. `force` lifts only the check for an existing brief, not
    // those for key and consent.
    if (m_loading || !m_deps.generateBrief || !canBrief() || (!force && m_briefing))
        return;
    // Set before the generator is called, because it may call back before returning; set
    // afterwards, the flag would stay true and block every later run. For the same reason the
    // generator has to call back on each path, failures included.
    m_loading = true;
    emit loadingChanged();
    QPointer<HomeScreenModel> self = this;
    // Taken out of m_deps so that the callback can report a failure even after this model is gone.
    // The toasts object itself has to outlive the run.
    Toasts *toasts = m_deps.toasts;
    // Only a refresh the user asked for reports its failure.
    m_deps.generateBrief(force, [self, toasts, force](std::optional<QString> error) {
        if (error && force)
            toasts->show(localizedText(QStringLiteral("简报生成失败：")) + *error);
        // The window may have closed while the brief was being made; the QPointer is null then and
        // there is no state left to update.
        if (!self)
            return;
        self->m_loading = false;
        emit self->loadingChanged();
        // Only the brief may be new: the upcoming days and the cards follow the saves. A run that
        // ends at once (no brief to make today) would read them all again at every visit.
        self->m_briefing = self->todayBriefing();
        emit self->changed();
    });
}
