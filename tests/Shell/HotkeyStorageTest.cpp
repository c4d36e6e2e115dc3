/*
 * Tests how a key combination is shown, written as JSON and made from a key press, and how
 * features store and register theirs. The first tests use KeyCombo alone; the later ones change a
 * feature's settings in the application defaults and then call apply or resetAll, which brings the
 * registrar in line with them. Storing and registering are separate steps, so `held` is read only
 * after one of those calls. apply returns an error text, or nothing when there is no error.
 */
#include "AppDefaults.h"
#include "HotkeyFeature.h"
#include "TakingHotkeyRegistrar.h"
#include "TestEnvironment.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Gives "none" for no combination, so accepted and refused keys fit in one table of expected
// texts.
std::string shown(const std::optional<KeyCombo> &combo)
{
    return combo ? combo->display().toStdString() : "none";
}

} // namespace

TEST(KeyComboTest, ShowsModifiersInFixedOrderThenTheKeyName)
{
    // 0x1B00 is all four modifiers: Alt and Super make 2304, or 0x900, which leaves 0x1200 for
    // Ctrl and Shift. Function keys count up from F1, so 0xffbe + 19 is F20. A Unicode keysym is
    // 0x01000000 plus the code point, here 0x444 for ф, shown as a capital. A key without a
    // character is shown by its decimal number: 0xfe03 is 65027.
    const struct { KeyCombo combo; const char *display; } cases[] = {
        {{'l', 0x1B00}, "Ctrl+Alt+Shift+Super+L"},
        {{'l', KeyCombo::super | KeyCombo::alt}, "Alt+Super+L"},
        {{' ', KeyCombo::control | KeyCombo::alt}, "Ctrl+Alt+Space"},
        {{0xffbe, KeyCombo::super}, "Super+F1"},
        {{0xffbe + 19, KeyCombo::super}, "Super+F20"},
        {{0xff51, KeyCombo::alt}, "Alt+←"},
        {{0xff0d, KeyCombo::control}, "Ctrl+↩"},
        {{'=', KeyCombo::control}, "Ctrl+="},
        {{0xe4, KeyCombo::control}, "Ctrl+Ä"},           // Latin-1 keysym of a German layout
        {{0x01000444, KeyCombo::control}, "Ctrl+Ф"},     // a Unicode keysym of a Russian layout
        {{0xfe03, KeyCombo::control}, "Ctrl+#65027"},    // no character
        {{'k', 0x0001}, "K"},                            // unknown bits are kept, not shown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.combo.display().toStdString(), c.display);
    }
}

TEST(KeyComboTest, ReadsOnlyCompleteJsonObjects)
{
    const KeyCombo combo{'k', KeyCombo::alt | KeyCombo::super};
    EXPECT_EQ(combo.toJson(), R"({"keyCode":107,"modifiers":2304})");
    EXPECT_EQ(KeyCombo::fromJson(combo.toJson()), combo);
    // Both fields must be there as whole numbers in range. 4294967296 is 2^32, one more than a
    // quint32 holds, and would wrap to 0 if it were simply cut. "none" is the stored marker for a
    // cleared combination and must not be read as one.
    for (const char *bad : {R"({"keyCode":107})", R"({"modifiers":2304})", R"({"keyCode":-1,"modifiers":0})",
                            R"({"keyCode":1.5,"modifiers":0})", R"({"keyCode":"k","modifiers":0})",
                            R"({"keyCode":4294967296,"modifiers":0})", "[107,2304]", "none", "", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(KeyCombo::fromJson(QByteArray(bad)));
    }
}

TEST(KeyComboTest, RecordsOnlyKeysWithCtrlAltOrSuper)
{
    // Shift is kept beside another modifier but isn't enough alone. A modifier key pressed by
    // itself gives nothing, even when Alt and Super are down. The keypad flag is dropped, so a
    // keypad arrow is stored like the ordinary one.
    const struct { int key; Qt::KeyboardModifiers held; const char *combo; } cases[] = {
        {Qt::Key_K, Qt::ShiftModifier, "none"},
        {Qt::Key_K, Qt::NoModifier, "none"},
        {Qt::Key_Meta, Qt::AltModifier | Qt::MetaModifier, "none"},
        {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, "none"},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier,
         "Ctrl+Alt+Shift+Super+K"},
        {Qt::Key_F5, Qt::AltModifier, "Alt+F5"},
        {Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier, "Ctrl+↓"},
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Space"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.combo);
        EXPECT_EQ(shown(KeyCombo::fromKey(c.key, c.held)), c.combo);
    }
    // A letter is stored as the key without Shift.
    const auto letter = KeyCombo::fromKey(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(letter);
    // Qt::Key_K has the value of the capital, 75, while the stored key is the small letter, 107.
    EXPECT_EQ(letter->keyCode, quint32('k'));
    EXPECT_EQ(letter->modifiers, KeyCombo::control | KeyCombo::shift);
}

class HotkeyStorage : public OndravaTest
{
protected:
    std::shared_ptr<TakingHotkeyRegistrar> registrar = std::make_shared<TakingHotkeyRegistrar>();
    TakingHotkeyRegistrar *keys = registrar.get();
    HotkeyState state{registrar};
    // Only sets the actions: a test has to call apply or resetAll itself to get its combinations
    // registered.
    void SetUp() override
    {
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            state.setAction(feature.id, [] {});
    }
    void TearDown() override
    {
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            state.setAction(feature.id, {});
    }
    // The id must be one from the table, as the result is dereferenced at once. Each call returns
    // a separate copy, but copies with the same id share their stored settings, so one may set a
    // combination and another apply it.
    static HotkeyFeature feature(const char *id) { return *HotkeyFeature::byId(QString::fromLatin1(id)); }
};

TEST_F(HotkeyStorage, StoresClearsAndResetsCombinations)
{
    for (const HotkeyFeature &f : HotkeyFeature::all()) {
        EXPECT_FALSE(f.isCustomized()) << f.id.toStdString();
        EXPECT_EQ(f.combo(), f.releaseDefault);
    }
    EXPECT_EQ(shown(feature("quickAsk").combo()), "Ctrl+Alt+Space");
    EXPECT_EQ(shown(feature("menuBar").combo()), "Alt+Super+T");
    EXPECT_EQ(hotkeyGroupTitle(feature("calculator").group), "工具箱");

    // Cleared: the marker is stored, nothing is registered, no error.
    HotkeyFeature calendar = feature("calendar");
    // False means no error. Calendar is registered first so that the clearing below has a key to
    // let go.
    ASSERT_FALSE(calendar.apply(state));
    calendar.setCombo(std::nullopt);
    // A marker is needed because an absent value already means the default.
    EXPECT_EQ(appDefaults().value(u"hotkey.calendar.combo"_qs).toByteArray(), "none");
    EXPECT_TRUE(calendar.isCustomized());
    EXPECT_FALSE(calendar.combo());
    EXPECT_FALSE(calendar.apply(state));
    EXPECT_FALSE(keys->held.contains(u"calendar"_qs));

    // A recorded combination survives switching off and on; recording the default forgets it.
    const KeyCombo f5{0xffc2, KeyCombo::control | KeyCombo::super};
    // 0xffc2 is 0xffbe + 4, so F5.
    calendar.setCombo(f5);
    appDefaults().setValue(u"hotkey.calendar.enabled"_qs, false);
    EXPECT_FALSE(calendar.apply(state));
    EXPECT_FALSE(keys->held.contains(u"calendar"_qs));
    appDefaults().setValue(u"hotkey.calendar.enabled"_qs, true);
    EXPECT_FALSE(calendar.apply(state));
    EXPECT_EQ(keys->held.value(u"calendar"_qs), f5);
    calendar.setCombo(calendar.releaseDefault);
    EXPECT_FALSE(calendar.isCustomized());

    // Damaged stored data gives the default and is left as it is.
    for (const QVariant &stored : {QVariant(QByteArray(R"({"keyCode":99})")), QVariant(u"garbage"_qs),
                                   QVariant(QStringList{u"a"_qs, u"b"_qs}), QVariant(42)}) {
        appDefaults().setValue(u"hotkey.calendar.combo"_qs, stored);
        EXPECT_EQ(calendar.combo(), calendar.releaseDefault) << stored.toString().toStdString();
        // isCustomized goes by whether something is stored, not by whether it can be read: the
        // default is in use here, yet the feature counts as customized.
        EXPECT_TRUE(calendar.isCustomized());
    }
    calendar.resetToDefault();
    EXPECT_FALSE(calendar.isCustomized());
    // The switch was stored as true above, and a reset removes that entry too.
    EXPECT_FALSE(appDefaults().contains(u"hotkey.calendar.enabled"_qs));
}

TEST_F(HotkeyStorage, ClashesNameTheHolderAndResetAllClearsThem)
{
    for (const HotkeyFeature &f : HotkeyFeature::all())
        EXPECT_FALSE(f.apply(state)) << f.id.toStdString();
    EXPECT_EQ(keys->held.size(), 10); // quick ask and autofill share Space with other modifiers

    feature("calendar").setCombo(feature("launcher").releaseDefault);
    EXPECT_EQ(feature("calendar").apply(state), u"Alt+Super+L 已用于「应用启动器」，请换一个"_qs);
    // Calendar held its own default until now. A clash leaves it with no key at all, not with the
    // previous one.
    EXPECT_FALSE(keys->held.contains(u"calendar"_qs));
    appDefaults().setValue(u"hotkey.launcher.enabled"_qs, false);
    // The launcher has to be applied first: that lets go of Alt+Super+L, and only then can
    // calendar get it.
    EXPECT_FALSE(feature("launcher").apply(state));
    EXPECT_FALSE(feature("calendar").apply(state));
    EXPECT_EQ(keys->held.value(u"calendar"_qs), *feature("launcher").releaseDefault);

    // Swapped combinations, one switched off: a reset ends with every default held and no error.
    feature("launcher").setCombo(feature("calendar").releaseDefault);
    feature("quickAsk").setCombo(std::nullopt);
    HotkeyFeature::resetAll(state);
    for (const HotkeyFeature &f : HotkeyFeature::all()) {
        EXPECT_EQ(keys->held.value(f.id), *f.releaseDefault) << f.id.toStdString();
        EXPECT_FALSE(f.isCustomized());
    }
    EXPECT_TRUE(state.errorMap().isEmpty());
}
