#include "AppLanguage.h"
#include "AssetModels.h"
#include "CUSafety.h"
#include "DocTypes.h"
#include "DocLevel.h"
#include "EnglishInterface.h"
#include "FamilyTexts.h"
#include "MemoryCategories.h"
#include "PlanRules.h"
#include "ProfileFields.h"
#include "RecordLabels.h"
#include "ReminderTriggers.h"
#include "TestPaths.h"
#include "TranslationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

QString translated(const char *context, const char *source, int count = -1)
{
    return QCoreApplication::translate(context, source, nullptr, count);
}

// A message of a role's English file, with that file's name.
struct CountMessage : TranslationMessage
{
    QString file;
};

// Every message of every role's English file that `wanted` keeps.
QList<CountMessage> englishMessages(const std::function<bool(const TranslationMessage &)> &wanted)
{
    QList<CountMessage> found;
    QDirIterator files(TestPaths::source(u"Ondrava"), {QStringLiteral("*_en.ts")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        bool ok = false;
        for (const TranslationMessage &message : readTranslationFile(path, &ok)) {
            if (wanted(message))
                found << CountMessage{message, QFileInfo(path).fileName()};
        }
        EXPECT_TRUE(ok) << path.toStdString();
    }
    return found;
}

// Every message whose source takes a count.
QList<CountMessage> countMessages()
{
    return englishMessages([](const TranslationMessage &m) { return m.source.contains(u"%n"); });
}

} // namespace

// A count text without both English forms, or one the compiled file lost, reads Chinese or
// "1 days" in English.
TEST(EnglishCountTexts, EveryCountTextHasItsTwoEnglishFormsInTheProgram)
{
    const QList<CountMessage> messages = countMessages();
    ASSERT_FALSE(messages.isEmpty());
    const auto english = bundleForLanguage(QStringLiteral("en"));
    ASSERT_TRUE(english);
    for (const CountMessage &m : messages) {
        SCOPED_TRACE((m.file + u' ' + m.context + u' ' + m.source).toStdString());
        ASSERT_TRUE(m.numerus);
        ASSERT_EQ(m.forms.size(), 2);
        EXPECT_TRUE(QFile::exists(u":/i18n/"_qs + QString(m.file).replace(u".ts"_qs, u".qm"_qs)));
        const QByteArray context = m.context.toUtf8();
        for (int count : {1, 2, 21}) {
            const QString form = m.forms.at(count == 1 ? 0 : 1);
            EXPECT_FALSE(form.isEmpty());
            EXPECT_EQ(english->text(m.source, count, context.constData()),
                      QString(form).replace(u"%n"_qs, QString::number(count)));
        }
    }
}

TEST(EnglishCountTexts, OneThingIsSingularAndMoreArePlural)
{
    const EnglishInterface english;
    const QString en = QStringLiteral("en");
    PersonInfo wang;
    wang.name = QStringLiteral("Wang");
    PersonInfo me;
    me.isSelf = true;
    const struct
    {
        const char *what;
        std::function<QString(int)> text;
        const char *one;
        const char *two;
    } cases[] = {
        {"document countdown", [&](int n) { return expiryCountdownText(n, en); }, "1 day left", "2 days left"},
        {"expired document", [&](int n) { return expiryCountdownText(-n, en); }, "Expired 1 day ago", "Expired 2 days ago"},
        {"plan overdue", [&](int n) { return dueLabel(-n, en); }, "1 day overdue", "2 days overdue"},
        {"birthday reminder", [&](int n) { return birthdayCountdownTitle(n, wang, en); }, "Wang's birthday is in 1 day",
         "Wang's birthday is in 2 days"},
        {"own birthday reminder", [&](int n) { return birthdayCountdownTitle(n, me, en); }, "My birthday is in 1 day",
         "My birthday is in 2 days"},
        {"family summary", [](int n) { return FamilyTexts::summary(true, QStringLiteral("Smith"), n); }, "Smith · 1 member",
         "Smith · 2 members"},
        {"family member devices", [](int n) { return FamilyTexts::count("%n 台设备", n); }, "1 device", "2 devices"},
        // What qsTr and tr reach through the installed translators.
        {"launcher results", [](int n) { return translated("LauncherView", "%n 个结果", n); }, "1 result", "2 results"},
        {"restored backup",
         [](int n) {
             return translated("DataScreenModel", "已恢复 %1、%2、%3")
                 .arg(translated("DataScreenModel", "%n 份档案", n), translated("DataScreenModel", "%n 条记忆", n),
                      translated("DataScreenModel", "%n 个文件", n));
         },
         "Restored 1 document, 1 memory and 1 file", "Restored 2 documents, 2 memories and 2 files"},
        {"restore progress", [](int n) { return translated("DataScreenModel", "正在恢复… %1/%n 个文件", n).arg(n); },
         "Restoring… 1/1 file", "Restoring… 2/2 files"},
        {"itinerary added",
         [](int n) {
             return translated("ItineraryConfirm", "已加入 %1、%2")
                 .arg(translated("ItineraryConfirm", "%n 个日程", n), translated("ItineraryConfirm", "%n 个提醒", 1));
         },
         "Added 1 event and 1 reminder", "Added 2 events and 1 reminder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text(1), QString::fromUtf8(c.one));
        EXPECT_EQ(c.text(2), QString::fromUtf8(c.two));
    }
}

TEST(EnglishCountTexts, ChineseTextsReadAsBefore)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    const QString zh = QStringLiteral("zh");
    PersonInfo wang;
    wang.name = QStringLiteral("小王");
    EXPECT_EQ(expiryCountdownText(1, zh), u"还有 1 天");
    EXPECT_EQ(dueLabel(-1, zh), u"逾期 1 天");
    EXPECT_EQ(birthdayCountdownTitle(1, wang, zh), u"小王的生日还有 1 天");
    EXPECT_EQ(FamilyTexts::summary(true, QStringLiteral("熊家"), 1), u"熊家 · 1 位成员");
    // Without translators, as a Chinese start runs: digits only, no grouping.
    EXPECT_EQ(translated("DataScreenModel", "已恢复 %1、%2、%3")
                  .arg(translated("DataScreenModel", "%n 份档案", 1), translated("DataScreenModel", "%n 条记忆", 12345),
                       translated("DataScreenModel", "%n 个文件", 0)),
              u"已恢复 1 份档案、12345 条记忆、0 个文件");
    EXPECT_EQ(translated("LauncherView", "%n 个结果", 1), u"1 个结果");
}

// An English text that keeps a Chinese word (the app's Chinese name, a unit) or Chinese
// punctuation reads half-translated; the check reads the texts as the program has them.
TEST(EnglishTexts, NoEnglishTextKeepsChineseWritingOrPunctuation)
{
    const QList<CountMessage> messages = englishMessages([](const TranslationMessage &m) { return m.translated; });
    ASSERT_FALSE(messages.isEmpty());
    const auto english = bundleForLanguage(QStringLiteral("en"));
    ASSERT_TRUE(english);
    static const QRegularExpression chinese(QStringLiteral("[\\p{Han}\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF5E}]"));
    for (const CountMessage &m : messages) {
        const QByteArray context = m.context.toUtf8();
        const QString text = m.numerus ? english->text(m.source, 2, context.constData())
                                       : english->text(m.source, context.constData());
        EXPECT_FALSE(text.contains(chinese)) << (m.file + u' ' + m.context + QStringLiteral(": ") + text).toStdString();
    }
}

// Texts looked up by key at run time, which the source scan cannot see: the profile's fields
// and group titles, meal types, document groups, and a word every role shares.
TEST(EnglishTexts, KeyedTextsReadEnglish)
{
    const auto english = bundleForLanguage(QStringLiteral("en"));
    ASSERT_TRUE(english);
    QStringList keys;
    for (const ProfileFields::Field &field : ProfileFields::all())
        keys << field.label << field.hint;
    for (const ProfileFields::Group &group : ProfileFields::groups(true))
        keys << group.title;
    for (const QString &meal : {u"breakfast"_qs, u"lunch"_qs, u"dinner"_qs, u"snack"_qs})
        keys << mealTypeLabel(meal);
    for (const DocTypes::T &type : DocTypes::all())
        keys << type.group;
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    for (const QString &key : std::as_const(keys)) {
        if (!key.isEmpty()) {
            EXPECT_FALSE(english->text(key).contains(chinese)) << key.toStdString();
        }
    }
    // The contact's phone label and the category chips share it; one of them once wrote it small.
    EXPECT_EQ(english->text(QStringLiteral("其他")), u"Other");
}

// One Chinese wording that means two things reads each its own English with every role's
// translations loaded, whichever file loads last: a page beside one of its kind, a field's
// label beside the same word inside a sentence, a mood beside a password's strength.
TEST(EnglishTexts, OneWordingWithTwoMeaningsReadsEachItsOwn)
{
    EnglishInterface english;
    const struct
    {
        QString shown;
        const char16_t *expected;
    } cases[] = {
        {localizedText(QStringLiteral("目标")), u"Goals"},
        {MemoryCategories::label(QStringLiteral("goal")), u"Goal"},
        {localizedText(QStringLiteral("密码")), u"Password"},
        {CUSafety::label(CUSafety::Block::password), u"a password"},
        {localizedText(moodLabel(3)), u"Okay"},
        {StrengthLevels::label(StrengthLevel::fair), u"Fair"},
        {localizedText(QStringLiteral("岚朵")), u"Velmor"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shown, QString::fromUtf16(c.expected));
    }
}

// Two translators load every English file (the interface's and the texts the tools build): a
// compressed one would be unpacked into memory by each.
TEST(EnglishTexts, AreStoredUncompressed)
{
    const QStringList files = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("*_en.qm")}, QDir::Files);
    ASSERT_GT(files.size(), 10);
    for (const QString &file : files) {
        const QResource resource(QStringLiteral(":/i18n/") + file);
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << file.toStdString();
    }
}
