#include "RecordFixture.h"

#include "Document.h"
#include "PeopleScreenModel.h"
#include "Eventually.h"
#include "LunarCalendar.h"
#include "Person.h"
#include "RecordNumbers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PeopleTest : public RecordTest
{
protected:
    std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &relation, std::optional<int> inDays,
                                   bool dayKnown = true)
    {
        std::optional<int> month, day;
        if (inDays) {
            const Day birthday = Day::fromLocal(clock).adding(*inDays);
            month = birthday.month;
            if (dayKnown)
                day = birthday.day;
        }
        return insert(std::make_shared<Person>(id, name, relation, month, day, std::nullopt, QString(), QString(), clock,
                                               QString(), QString(), QString(), QString(), false, QString()));
    }
    // An address-book folder of one .vcf file per card.
    QString contacts(const QStringList &cards)
    {
        for (int i = 0; i < cards.size(); ++i) {
            QFile file(QDir(book.path()).filePath(QStringLiteral("%1.vcf").arg(i)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(("BEGIN:VCARD\r\nVERSION:3.0\r\n" + cards.at(i) + "END:VCARD\r\n").toUtf8());
        }
        return book.path();
    }
    void import(const QString &folder)
    {
        RecordDeps env = environment();
        env.contactsFolder = [folder] { return folder; };
        PeopleScreenModel model(env);
        const qsizetype before = toasts.shown.size();
        model.importContacts();
        ASSERT_EVENTUALLY(toasts.shown.size() > before);
    }
    std::shared_ptr<Person> named(const QString &name) const
    {
        for (const auto &person : store->all<Person>())
            if (person->name() == name)
                return person;
        return nullptr;
    }

    QTemporaryDir book;

    QStringList column(const PeopleScreenModel &model, const char *key) const
    {
        QStringList out;
        for (const auto &row : model.rows())
            out << row.toMap().value(QString::fromLatin1(key)).toString();
        return out;
    }
};

TEST_F(PeopleTest, NextBirthdayFirstUnknownLastSelfNever)
{
    person(1, QStringLiteral("阿甲"), QString(), std::nullopt);
    person(2, QStringLiteral("阿乙"), QStringLiteral("妈妈"), 40);
    person(3, QStringLiteral("阿丙"), QString(), 0);
    person(4, QStringLiteral("阿丁"), QString(), 1);
    person(5, QStringLiteral("本人"), QString(), 2);
    auto cousin = person(6, QStringLiteral("阿戊"), QString(), 40);
    cousin->setScope(QStringLiteral("family"));
    insert(std::make_shared<Document>(1, QStringLiteral("passport"), QString(), QString(), QString(), std::nullopt,
                                      std::nullopt, QString(), std::nullopt, clock, clock, 2));
    ASSERT_TRUE(store->save());
    selfPerson.person = 5;
    PeopleScreenModel model(environment());
    // Same day: the name order (store's text order) decides.
    const QStringList ids = column(model, "id");
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"3", "4"}));
    EXPECT_EQ(QSet<QString>(ids.begin() + 2, ids.begin() + 4), (QSet<QString>{"2", "6"}));
    EXPECT_EQ(ids.last(), QStringLiteral("1"));
    EXPECT_EQ(column(model, "trailing").mid(0, 3),
              (QStringList{QStringLiteral("今天生日"), QStringLiteral("明天"), QStringLiteral("40 天后")}));
    EXPECT_TRUE(column(model, "trailing").last().isEmpty());
    EXPECT_EQ(column(model, "soon").mid(0, 3), (QStringList{"true", "true", "false"}));
    const int mother = ids.indexOf("2");
    EXPECT_TRUE(model.rows().at(mother).toMap().value("subtitle").toString().endsWith(QStringLiteral(" · 1 份证件")));
    EXPECT_TRUE(model.rows().at(ids.indexOf("6")).toMap().value("family").toBool());

    model.openPerson(0);
    model.openPerson(2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), Route::numbered(Route::Case::person, 0));
    EXPECT_EQ(opened.at(1), Route::numbered(Route::Case::person, 2));
}

// Page after page the list is what ordering every record gives: by next birthday, the name
// order (then the number) among people of the same birthday, unknown birthdays last, with pages
// ending inside a run of shared birthdays and, where most have no birthday, among hundreds alike.
TEST_F(PeopleTest, PagesFollowTheOrderOfEveryRecord)
{
    struct Made
    {
        qint64 id;
        QString name;
        std::optional<int> days;
    };
    QList<Made> made;
    for (qint64 id = 1; id <= 700; ++id) {
        // Numbers unrelated to the names, a few names twice, birthdays on few days; most of the
        // last ones without a birthday.
        const QString name = QStringLiteral("人%1").arg((id * 37) % 401, 3, 10, QLatin1Char('0'));
        const std::optional<int> days = id > 80 && id % 7 != 0 ? std::nullopt : std::optional<int>(int(id * 13 % 9) * 3);
        person(id, name, QString(), days);
        made.append({id, name, days});
    }
    ASSERT_TRUE(store->save());
    selfPerson.person = 14;
    made.removeIf([](const Made &m) { return m.id == 14; });
    // Names as the store orders them (by their code points), then numbers; then by birthday.
    std::sort(made.begin(), made.end(), [](const Made &a, const Made &b) {
        const QByteArray x = a.name.toUtf8(), y = b.name.toUtf8();
        return x != y ? x < y : a.id < b.id;
    });
    std::stable_sort(made.begin(), made.end(), [](const Made &a, const Made &b) {
        return a.days.value_or(1000) < b.days.value_or(1000);
    });
    QStringList expected;
    for (const Made &m : std::as_const(made))
        expected << QString::number(m.id);

    PeopleScreenModel model(environment());
    int pages = 1;
    for (;; ++pages) {
        const QStringList ids = column(model, "id");
        ASSERT_EQ(ids, expected.mid(0, ids.size())) << "page " << pages;
        if (!model.hasMore())
            break;
        model.showMore();
    }
    EXPECT_EQ(column(model, "id").size(), expected.size());
    EXPECT_GT(pages, 20);
}

// The order holds whatever today is: around a leap day, a common year's end of February and
// the year's turn, with lunar birthdays among the solar ones, dates no year has, shared names
// and pages ending inside runs of the same birthday.
TEST_F(PeopleTest, TheBirthdayOrderHoldsRoundTheYear)
{
    struct Birthday
    {
        std::optional<int> month, day;
        bool lunar = false;
    };
    QList<Birthday> birthdays{{2, 28}, {2, 29}, {3, 1}, {2, 27}, {12, 31}, {1, 1}, {12, 30}, {1, 2}, {6, 15}, {6, 16},
                              {2, 29}, {2, 28}, {12, 31}, {1, 1}, {3, 1}, {2, 29}};
    // Lunar ones, dates no calendar has, a month without its day and no birthday at all.
    birthdays << Birthday{1, 1, true} << Birthday{12, 30, true} << Birthday{8, 15, true} << Birthday{2, 29, true}
              << Birthday{13, 1, true} << Birthday{4, 31} << Birthday{2, 30} << Birthday{13, 5} << Birthday{0, 3}
              << Birthday{5, std::nullopt} << Birthday{};
    struct Made
    {
        qint64 id;
        QString name;
        Birthday birthday;
    };
    QList<Made> made;
    for (qint64 id = 1; id <= 130; ++id) {
        const Birthday birthday = birthdays.at((id * 7) % birthdays.size());
        // Few names, numbers unrelated to them.
        const QString name = QStringLiteral("人%1").arg((id * 5) % 9);
        auto person = insert(std::make_shared<Person>(id, name, QString(), birthday.month, birthday.day, std::nullopt,
                                                      QString(), QString(), clock, QString(), QString(), QString(),
                                                      QString(), birthday.lunar, QString()));
        made.append({id, name, birthday});
    }
    ASSERT_TRUE(store->save());
    selfPerson.person = 9;

    for (const QDate date : {QDate(2028, 2, 29), QDate(2027, 2, 28), QDate(2027, 3, 1), QDate(2026, 3, 1),
                             QDate(2026, 2, 28), QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2026, 6, 15)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        clock = QDateTime(date, QTime(9, 0));
        const Day today = Day::fromLocal(clock);
        struct Expected
        {
            qint64 id;
            QByteArray name;
            qint64 days;
        };
        QList<Expected> order;
        for (const Made &m : std::as_const(made)) {
            if (m.id == 9)
                continue;
            std::optional<Day> next;
            if (m.birthday.month && m.birthday.day)
                next = nextBirthday(today, *m.birthday.month, *m.birthday.day, m.birthday.lunar);
            order.append({m.id, m.name.toUtf8(), next ? next->dayNumber() - today.dayNumber() : 100000});
        }
        std::sort(order.begin(), order.end(), [](const Expected &a, const Expected &b) {
            return std::tie(a.days, a.name, a.id) < std::tie(b.days, b.name, b.id);
        });
        QStringList expected;
        for (const Expected &e : std::as_const(order))
            expected << QString::number(e.id);

        PeopleScreenModel model(environment());
        for (int page = 1;; ++page) {
            const QStringList ids = column(model, "id");
            ASSERT_EQ(ids, expected.mid(0, ids.size())) << "page " << page;
            if (!model.hasMore())
                break;
            model.showMore();
        }
        EXPECT_EQ(column(model, "id").size(), expected.size());
    }
}

// Documents are counted for the people on the pages shown, also on a later page; a screen
// shown again the same day reads nothing, and one shown on a later day counts down anew.
TEST_F(PeopleTest, DocumentCountsFollowThePagesAndANewDayReloads)
{
    for (int i = 1; i <= 130; ++i)
        person(i, QStringLiteral("人%1").arg(i, 3, 10, QLatin1Char('0')), QString(), i - 1);
    for (int d = 1; d <= 3; ++d)
        insert(std::make_shared<Document>(d, QStringLiteral("passport"), QString(), QString(), QString(), std::nullopt,
                                          std::nullopt, QString(), std::nullopt, clock, clock, d == 3 ? 2 : 120));
    ASSERT_TRUE(store->save());
    PeopleScreenModel model(environment());
    ASSERT_EQ(model.rows().size(), RecordScreenModel::firstPageRows);
    EXPECT_TRUE(model.rows().at(1).toMap().value("subtitle").toString().endsWith(QStringLiteral(" · 1 份证件")));
    while (model.hasMore())
        model.showMore();
    ASSERT_EQ(model.rows().size(), 130);
    EXPECT_TRUE(model.rows().at(119).toMap().value("subtitle").toString().endsWith(QStringLiteral(" · 2 份证件")));
    EXPECT_FALSE(model.rows().at(118).toMap().value("subtitle").toString().contains(QStringLiteral("证件")));

    QSignalSpy reloads(&model, &PeopleScreenModel::rowsChanged);
    model.appear();
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(model.rows().at(1).toMap().value("trailing"), QStringLiteral("明天"));
    clock = clock.addDays(1);
    model.appear();
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(model.rows().at(0).toMap().value("trailing"), QStringLiteral("今天生日"));
}

// People who share a month and day share a countdown, unless one of them counts it in the
// lunar calendar.
TEST_F(PeopleTest, SharedBirthdaysCountDownAlikeButALunarOneByItsOwnCalendar)
{
    person(1, QStringLiteral("阿甲"), QString(), 40);
    person(2, QStringLiteral("阿乙"), QString(), 40);
    auto lunar = person(3, QStringLiteral("阿丙"), QString(), 40);
    lunar->setLunarBirthday(true);
    ASSERT_TRUE(store->save());
    const Day today = Day::fromLocal(clock);
    const auto lunarNext = nextBirthday(today, *lunar->birthMonth(), *lunar->birthDay(), true);
    ASSERT_TRUE(lunarNext);
    const qint64 lunarDays = lunarNext->dayNumber() - today.dayNumber();
    ASSERT_GT(lunarDays, 1);
    ASSERT_NE(lunarDays, 40);

    PeopleScreenModel model(environment());
    const QStringList ids = column(model, "id");
    const QStringList trailing = column(model, "trailing");
    EXPECT_EQ(trailing.at(ids.indexOf("1")), QStringLiteral("40 天后"));
    EXPECT_EQ(trailing.at(ids.indexOf("2")), QStringLiteral("40 天后"));
    EXPECT_EQ(trailing.at(ids.indexOf("3")), QStringLiteral("%1 天后").arg(lunarDays));
}

TEST_F(PeopleTest, MonthWithoutDayShowsTheFirstAndNoCountdown)
{
    clock = QDateTime(QDate(2025, 1, 10), QTime(9, 0));
    insert(std::make_shared<Person>(1, QStringLiteral("阿甲"), QString(), 3, std::nullopt, std::nullopt, QString(),
                                    QString(), clock, QString(), QString(), QString(), QString(), false, QString()));
    // Month 13 from sync: no birthday part, no countdown, no crash.
    insert(std::make_shared<Person>(2, QStringLiteral("阿乙"), QString(), 13, 40, std::nullopt, QString(), QString(),
                                    clock, QString(), QString(), QString(), QString(), false, QString()));
    ASSERT_TRUE(store->save());
    PeopleScreenModel model(environment());
    ASSERT_EQ(model.rows().size(), 2);
    QHash<qint64, QVariantMap> byId;
    for (const auto &row : model.rows())
        byId.insert(row.toMap().value("id").toLongLong(), row.toMap());
    EXPECT_EQ(byId.value(1).value("subtitle").toString(), QStringLiteral("3月1日"));
    EXPECT_TRUE(byId.value(1).value("trailing").toString().isEmpty());
    EXPECT_TRUE(byId.value(2).value("subtitle").toString().isEmpty());
    EXPECT_TRUE(byId.value(2).value("trailing").toString().isEmpty());
}

TEST_F(PeopleTest, ImportTakesBirthdaysByNameAndCountsTheBirthdaysRead)
{
    auto known = person(1, QStringLiteral("韩梅梅"), QStringLiteral("朋友"), std::nullopt);
    known->setBirthYear(1990);
    known->setPhone(QStringLiteral("111"));
    auto lunar = person(2, QStringLiteral("王芳"), QStringLiteral("妈妈"), std::nullopt);
    lunar->setBirthMonth(8);
    lunar->setBirthDay(15);
    lunar->setLunarBirthday(true);
    lunar->setPhone(QStringLiteral("222"));
    ASSERT_TRUE(store->save());
    store->raiseSequences();
    const QString folder = contacts({
        // No year: month and day only, the stored year and phone stay.
        QStringLiteral("N:韩;梅梅;;;\r\nFN:韩梅梅\r\nBDAY:--0305\r\nTEL;TYPE=CELL:999\r\n"),
        // Not there yet: a new personal person with year and first number.
        QStringLiteral("N:李;雷;;;\r\nFN:李雷\r\nBDAY:1985-07-09\r\nTEL:123\r\nTEL:456\r\n"),
        // A lunar birthday is never overwritten with the card's solar date.
        QStringLiteral("N:王;芳;;;\r\nFN:王芳\r\nBDAY:1960-09-21\r\n"),
        // No name to match by, an impossible date, no birthday: skipped.
        QStringLiteral("ORG:某公司\r\nBDAY:--0101\r\n"),
        QStringLiteral("N:赵;四;;;\r\nBDAY:2001-02-30\r\n"),
        QStringLiteral("N:钱;五;;;\r\nTEL:789\r\n"),
        QStringLiteral("N:%1;;;;\r\nBDAY:--0101\r\n").arg(QString(300, QChar(0x957f))),
    });
    import(folder);
    // Every card read with a birthday counts, also the nameless one that matched nobody.
    EXPECT_EQ(toasts.last(), QStringLiteral("从通讯录导入了 4 个生日"));
    ASSERT_TRUE(named(QStringLiteral("韩梅梅")));
    EXPECT_EQ(known->birthMonth(), 3);
    EXPECT_EQ(known->birthDay(), 5);
    EXPECT_EQ(known->birthYear(), 1990);
    EXPECT_EQ(known->phone(), QStringLiteral("111"));
    const auto added = named(QStringLiteral("李雷"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->scope(), QStringLiteral("personal"));
    EXPECT_FALSE(added->uid().isEmpty());
    EXPECT_EQ(added->birthYear(), 1985);
    EXPECT_EQ(added->birthMonth(), 7);
    EXPECT_EQ(added->phone(), QStringLiteral("123"));
    EXPECT_FALSE(added->lunarBirthday());
    EXPECT_EQ(lunar->birthMonth(), 8);
    EXPECT_EQ(lunar->birthDay(), 15);
    EXPECT_TRUE(lunar->lunarBirthday());
    EXPECT_EQ(store->all<Person>().size(), 3);

    // Again: the same birthdays change nobody, and the count is the same.
    import(folder);
    EXPECT_EQ(toasts.last(), QStringLiteral("从通讯录导入了 4 个生日"));
    EXPECT_EQ(store->all<Person>().size(), 3);
}

TEST_F(PeopleTest, ImportWithoutAccessBirthdaysOrASaveSaysSo)
{
    import(QString());
    import(QDir(book.path()).filePath(QStringLiteral("missing")));
    EXPECT_EQ(toasts.shown, (QStringList{QStringLiteral("需要通讯录权限"), QStringLiteral("需要通讯录权限")}));

    import(contacts({QStringLiteral("N:钱;五;;;\r\nTEL:789\r\n")}));
    EXPECT_EQ(toasts.last(), QStringLiteral("通讯录里没有找到生日信息"));
    EXPECT_TRUE(store->all<Person>().isEmpty());

    // The new person's number is taken: the save fails and nothing of the import stays.
    auto known = person(nextRecordNumber<Person>(), QStringLiteral("韩梅梅"), QString(), std::nullopt);
    insert(std::make_shared<Person>(known->id() + 1, QStringLiteral("占位"), QString(), std::nullopt, std::nullopt,
                                    std::nullopt, QString(), QString(), clock, QString(), QString(), QString(), QString(),
                                    false, QString()));
    ASSERT_TRUE(store->save());
    import(contacts({QStringLiteral("N:韩;梅梅;;;\r\nBDAY:--0305\r\nTEL:999\r\n"),
                     QStringLiteral("N:李;雷;;;\r\nBDAY:1985-07-09\r\n")}));
    EXPECT_EQ(toasts.last(), QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
    EXPECT_FALSE(known->birthMonth());
    EXPECT_TRUE(known->phone().isEmpty());
    EXPECT_FALSE(named(QStringLiteral("李雷")));
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->all<Person>().size(), 2);
}

TEST_F(PeopleTest, ScreenLoadsWithoutWarnings)
{
    WarningCollector warnings;
    {
        PeopleScreenModel empty(environment());
        auto scene = load(QStringLiteral("PeopleScreen"), &empty);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("people-empty")));
        // The first person takes the empty state's place.
        person(2, QStringLiteral("阿乙"), QString(), 5);
        ASSERT_TRUE(store->save());
        ASSERT_EVENTUALLY(scene->find(QStringLiteral("person-row-2")));
        // The loader lets its item go with a deferred delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(scene->find(QStringLiteral("people-empty")));
    }
    auto cousin = person(1, QStringLiteral("阿甲"), QStringLiteral("妈妈"), 3);
    cousin->setScope(QStringLiteral("family"));
    ASSERT_TRUE(store->save());
    PeopleScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("PeopleScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("person-row-1")));
        // A list with people makes no empty state at all.
        EXPECT_FALSE(scene->find(QStringLiteral("people-empty")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
