#include "KitTestSupport.h"

#include "DayValue.h"
#include "FindItem.h"
#include "KitLanguage.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray fieldsScene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nItem {\nreadonly property var kitTheme: Theme\n" + body + "\n}\n";
}

void click(QmlScene &s, QQuickItem *item)
{
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, centre.toPoint());
    s.settle();
}

void typeInto(QmlScene &s, QQuickItem *input, const QString &text)
{
    click(s, input);
    QTest::keyClick(s.window.get(), Qt::Key_A, Qt::ControlModifier);
    // Key events that carry their text, as an input method hands over Chinese.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(s.window.get(), &press);
        QCoreApplication::sendEvent(s.window.get(), &release);
    }
    s.settle();
}

std::optional<Day> dayOf(QQuickItem *field)
{
    return DayValue::from(field->property("value"));
}

} // namespace

class KitFieldsTest : public OndravaTest
{
protected:
    void TearDown() override
    {
        setKitLanguage(QString());
        OndravaTest::TearDown();
    }
};

// A birthday decades back takes a year and a month choice and a click, or is typed; the weeks
// start on Monday as in the calendar screen, in English too.
TEST_F(KitFieldsTest, DateFieldReachesAnyYearAndTakesATypedDay)
{
    setKitLanguage(QStringLiteral("en"));
    QmlScene s(fieldsScene("DateField { objectName: \"date\"; width: 360; label: \"d\"; placeholder: \"选择\" }"), QSize(700, 800));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *field = s.find(u"date"_qs);
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "openPicker");
    s.settle();

    QQuickItem *year = s.find(u"date-year"_qs);
    QQuickItem *month = s.find(u"date-month"_qs);
    ASSERT_TRUE(year && month);
    QMetaObject::invokeMethod(year, "activated", Q_ARG(int, 1962 - 1900));
    QMetaObject::invokeMethod(month, "activated", Q_ARG(int, 7));
    s.settle();
    EXPECT_EQ(year->property("displayText").toString(), u"1962"_qs);
    EXPECT_EQ(month->property("displayText").toString(), u"Aug"_qs);
    QQuickItem *weekdays = s.find(u"date-weekdays"_qs);
    ASSERT_TRUE(weekdays && !weekdays->childItems().isEmpty());
    EXPECT_EQ(weekdays->childItems().first()->property("text").toString(), u"Mon"_qs);
    QQuickItem *grid = s.find(u"date-grid"_qs);
    ASSERT_TRUE(grid && !grid->childItems().isEmpty());
    EXPECT_EQ(grid->childItems().first()->objectName(), u"date-day-1962-7-30"_qs); // the Monday before 1 August
    click(s, s.find(u"date-day-1962-8-15"_qs));
    click(s, s.find(u"date-accept"_qs));
    EXPECT_FALSE(field->property("open").toBool());
    EXPECT_EQ(dayOf(field), (Day{1962, 8, 15}));

    // Typed, then 确定 without Enter.
    QMetaObject::invokeMethod(field, "openPicker");
    s.settle();
    ASSERT_TRUE(s.find(u"date-typed"_qs));
    QQuickItem *input = s.find(u"date-typed"_qs)->property("input").value<QQuickItem *>();
    ASSERT_TRUE(input);
    typeInto(s, input, u"1990年5月3日"_qs);
    EXPECT_EQ(s.find(u"date-year"_qs)->property("displayText").toString(), u"1990"_qs); // the sheet follows
    click(s, s.find(u"date-accept"_qs));
    EXPECT_EQ(dayOf(field), (Day{1990, 5, 3}));

    // A text that names no day keeps the sheet open and the value as it was.
    QMetaObject::invokeMethod(field, "openPicker");
    s.settle();
    EXPECT_TRUE(input->property("text").toString().isEmpty()); // a new opening starts empty
    typeInto(s, input, u"sometime"_qs);
    EXPECT_TRUE(s.shown(u"date-typed-hint"_qs));
    QMetaObject::invokeMethod(field, "accept");
    EXPECT_TRUE(field->property("open").toBool());
    EXPECT_EQ(dayOf(field), (Day{1990, 5, 3}));
}

// A day reaches QML as three numbers to read and comes back as the same day; numbers that name
// no date make none, and a field shows the day it is given.
TEST_F(KitFieldsTest, DayValuesCarryTheirDayBetweenQmlAndCpp)
{
    setKitLanguage(QStringLiteral("en"));
    QmlScene s(fieldsScene("property var leap: KitText.day(2024, 2, 29)\n"
                     "property var none: KitText.day(2023, 2, 29)\n"
                     "property string read: leap.year + \"-\" + leap.month + \"-\" + leap.day\n"
                     "property var firstOfSheet: KitText.monthSheet(2024, 3)[0]\n"
                     "DateField { objectName: \"date\"; width: 360; label: \"d\"; value: parent.leap }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *days = s.root;
    ASSERT_TRUE(days);
    EXPECT_EQ(DayValue::from(days->property("leap")), (Day{2024, 2, 29}));
    EXPECT_TRUE(days->property("none").isNull());
    EXPECT_EQ(DayValue::from(days->property("none")), std::nullopt);
    EXPECT_EQ(days->property("read").toString(), u"2024-2-29"_qs);
    EXPECT_EQ(DayValue::from(days->property("firstOfSheet")), (Day{2024, 2, 26})); // the Monday before 1 March
    QQuickItem *field = s.find(u"date"_qs);
    ASSERT_TRUE(field);
    EXPECT_EQ(DayValue::from(field->property("value")), (Day{2024, 2, 29}));
    QString shown;
    for (QQuickItem *item : field->findChildren<QQuickItem *>())
        if (item->property("valueText").isValid())
            shown = item->property("valueText").toString();
    EXPECT_EQ(shown, u"Feb 29, 2024"_qs);
}

// 确定 takes the hour and minute the steppers show, also when typed without Enter or Tab.
TEST_F(KitFieldsTest, TimeFieldTakesWhatItsSteppersShow)
{
    QmlScene s(fieldsScene("TimeField { objectName: \"time\"; width: 300; label: \"t\"; placeholder: \"p\" }"), QSize(600, 600));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *field = s.find(u"time"_qs);
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "openPicker");
    s.settle();
    for (const auto &[name, text] : {std::pair{"time-hour", "7"}, std::pair{"time-minute", "45"}}) {
        QQuickItem *box = s.find(QString::fromLatin1(name));
        ASSERT_TRUE(box);
        typeInto(s, box->property("contentItem").value<QQuickItem *>(), QString::fromLatin1(text));
    }
    click(s, s.find(u"time-accept"_qs));
    EXPECT_FALSE(field->property("open").toBool());
    EXPECT_EQ(field->property("minutes").toInt(), 7 * 60 + 45);
}

// Each kind of field takes what is typed into its box and shows what is set on it, and switching
// between one line and several keeps the text. The box a field does not show holds no text: it
// laid the text out again at every key.
TEST_F(KitFieldsTest, EveryKindOfFieldTakesAndShowsItsText)
{
    QmlScene s(fieldsScene("Field { objectName: \"one\"; width: 300; placeholder: \"p\" }\n"
                           "Field { objectName: \"many\"; y: 120; width: 300; multiline: true }\n"
                           "Field { objectName: \"secret\"; y: 320; width: 300; multiline: true; secure: true }"),
               QSize(600, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    // The texts of the boxes the field does not show.
    const auto hiddenTexts = [](QQuickItem *field) {
        QStringList texts;
        for (QQuickItem *item : field->findChildren<QQuickItem *>()) {
            if ((item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) && !item->isVisible())
                texts << item->property("text").toString();
        }
        texts.removeAll(QString());
        return texts;
    };
    for (const char *name : {"one", "many", "secret"}) {
        SCOPED_TRACE(name);
        QQuickItem *field = s.find(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        auto *input = field->property("input").value<QQuickItem *>();
        ASSERT_TRUE(input);
        typeInto(s, input, u"体检报告"_qs);
        EXPECT_EQ(field->property("text").toString(), u"体检报告"_qs);
        field->setProperty("text", u"复诊"_qs);
        s.settle();
        EXPECT_EQ(input->property("text").toString(), u"复诊"_qs);
        EXPECT_EQ(hiddenTexts(field), QStringList());
    }
    QQuickItem *one = s.find(u"one"_qs);
    one->setProperty("multiline", true);
    s.settle();
    EXPECT_EQ(one->property("input").value<QQuickItem *>()->property("text").toString(), u"复诊"_qs);
    EXPECT_EQ(hiddenTexts(one), QStringList());
    one->setProperty("multiline", false);
    s.settle();
    EXPECT_EQ(one->property("text").toString(), u"复诊"_qs);
    EXPECT_EQ(one->property("input").value<QQuickItem *>()->property("text").toString(), u"复诊"_qs);
}
