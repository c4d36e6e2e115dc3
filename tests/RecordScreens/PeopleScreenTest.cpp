#include "RecordFixture.h"

#include "Document.h"
#include "PeopleScreenModel.h"
#include "Person.h"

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
    selfPerson = 5;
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

TEST_F(PeopleTest, ScreenLoadsWithoutWarnings)
{
    WarningCollector warnings;
    {
        PeopleScreenModel empty(environment());
        auto scene = load(QStringLiteral("PeopleScreen"), &empty);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    }
    auto cousin = person(1, QStringLiteral("阿甲"), QStringLiteral("妈妈"), 3);
    cousin->setScope(QStringLiteral("family"));
    ASSERT_TRUE(store->save());
    PeopleScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("PeopleScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("person-row-1")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
