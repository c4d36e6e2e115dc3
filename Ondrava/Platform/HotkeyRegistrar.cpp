/*
 * Turns a Qt key press into an X keysym with a modifier mask, and that pair into display text or
 * JSON. Two constant tables, built on first use, meet at the keysym: fromKey looks up Qt's codes
 * in one, keyName looks up keysyms in the other. A key missing from the name table is shown by its
 * character or number. The JSON form carries the two numbers unchanged, not the shown name.
 */
#include "HotkeyRegistrar.h"

#include <QHash>
#include <QHashFunctions>
#include <QKeyEvent>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace {

// X keysyms of the keys that have no character.
constexpr quint32 keysymF1 = 0xffbe;
constexpr quint32 keysymReturn = 0xff0d;

const QHash<quint32, QString> &specialNames()
{
    static const QHash<quint32, QString> table = [] {
        QHash<quint32, QString> names{
            {0x0020, u"Space"_qs}, {keysymReturn, u"↩"_qs}, {0xff8d, u"↩"_qs}, {0xff09, u"⇥"_qs},
            {0xff08, u"⌫"_qs},     {0xffff, u"⌦"_qs},       {0xff1b, u"⎋"_qs},   {0xff51, u"←"_qs},
            {0xff53, u"→"_qs},     {0xff52, u"↑"_qs},       {0xff54, u"↓"_qs},   {0xff50, u"↖"_qs},
            {0xff57, u"↘"_qs},     {0xff55, u"⇞"_qs},       {0xff56, u"⇟"_qs},
        };
        // F1 to F20 have consecutive keysyms: n = 11 gives 0xffc9, named F12.
        for (quint32 n = 0; n < 20; ++n)
            names.insert(keysymF1 + n, QStringLiteral("F%1").arg(n + 1));
        return names;
    }();
    return table;
}

// Qt's keys without a character, as X keysyms.
const QHash<int, quint32> &qtSpecialKeys()
{
    static const QHash<int, quint32> table = [] {
        QHash<int, quint32> keys{
            {Qt::Key_Return, keysymReturn}, {Qt::Key_Enter, 0xff8d}, {Qt::Key_Tab, 0xff09},
            {Qt::Key_Backspace, 0xff08},    {Qt::Key_Delete, 0xffff}, {Qt::Key_Escape, 0xff1b},
            {Qt::Key_Left, 0xff51},         {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},
            {Qt::Key_Down, 0xff54},         {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},
            {Qt::Key_PageUp, 0xff55},       {Qt::Key_PageDown, 0xff56}, {Qt::Key_Insert, 0xff63},
        };
        for (int n = 0; n < 20; ++n)
            keys.insert(Qt::Key_F1 + n, keysymF1 + quint32(n));
        return keys;
    }();
    return table;
}

// Pressing Ctrl alone can arrive with the Ctrl modifier already set, so fromKey needs this test
// besides its mask test.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

QString KeyCombo::keyName(quint32 keyCode)
{
    if (const auto it = specialNames().constFind(keyCode); it != specialNames().constEnd())
        return *it;
    // Stays 0 for keysyms in none of the ranges below. Unicode keysyms carry the code point under
    // a 0x01 top byte: 0x010020ac is U+20AC, "€".
    char32_t character = 0;
    if ((keyCode >= 0x21 && keyCode <= 0x7e) || (keyCode >= 0xa1 && keyCode <= 0xff))
        character = char32_t(keyCode); // Latin-1 keysyms are their characters
    else if ((keyCode & 0xff000000u) == 0x01000000u && (keyCode & 0x00ffffffu) <= 0x10ffff)
        character = char32_t(keyCode & 0x00ffffffu);
    if (character && QChar::isPrint(character))
        return QString::fromUcs4(&character, 1).toUpper();
    // The number is decimal: Insert, 0xff63, has no entry in the name table and shows as "#65379".
    return QStringLiteral("#") + QString::number(keyCode);
}

QString KeyCombo::display() const
{
    QString text;
    if (modifiers & control)
        text += QStringLiteral("Ctrl+");
    if (modifiers & alt)
        text += QStringLiteral("Alt+");
    if (modifiers & shift)
        text += QStringLiteral("Shift+");
    if (modifiers & super)
        text += QStringLiteral("Super+");
    return text + keyName(keyCode);
}

QByteArray KeyCombo::toJson() const
{
    const nlohmann::json object = {{"keyCode", keyCode}, {"modifiers", modifiers}};
    return QByteArray::fromStdString(object.dump());
}

std::optional<KeyCombo> KeyCombo::fromJson(const QByteArray &json)
{
    // The final false makes malformed text yield a discarded value instead of an exception; that
    // value is no object, so the next test rejects it.
    const nlohmann::json object = nlohmann::json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    // Negative, fractional, quoted or wider than 32-bit values count as absent; the range is
    // tested on 64 bits, before the narrowing could wrap 4294967296 to 0.
    auto member = [&](const char *name) -> std::optional<quint32> {
        const auto it = object.find(name);
        if (it == object.end() || !it->is_number_unsigned() || it->get<quint64>() > 0xffffffffu)
            return std::nullopt;
        return quint32(it->get<quint64>());
    };
    const auto keyCode = member("keyCode");
    const auto modifiers = member("modifiers");
    if (!keyCode || !modifiers)
        return std::nullopt;
    return KeyCombo{*keyCode, *modifiers};
}

std::optional<KeyCombo> KeyCombo::fromKey(int qtKey, Qt::KeyboardModifiers held, quint32 nativeKeysym)
{
    quint32 mask = 0;
    if (held & Qt::ControlModifier)
        mask |= control;
    if (held & Qt::AltModifier)
        mask |= alt;
    if (held & Qt::ShiftModifier)
        mask |= shift;
    if (held & Qt::MetaModifier)
        mask |= super;
    // Shift alone is not enough: Shift+A gives nothing, Ctrl+Shift+A goes on with mask 0x1200.
    if (!(mask & (control | alt | super)) || isModifierKey(qtKey))
        return std::nullopt;
    quint32 keysym = 0;
    // Qt's letter codes are upper case while the keysyms wanted are lower case: Key_A, 0x41,
    // becomes 0x61, which keyName shows as "A" again.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        keysym = quint32(qtKey - Qt::Key_A + 'a'); // the key without Shift
    else if ((qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) || (qtKey >= 0xa0 && qtKey <= 0xff))
        keysym = quint32(qtKey);
    else if (const auto it = qtSpecialKeys().constFind(qtKey); it != qtSpecialKeys().constEnd())
        keysym = *it;
    else
        keysym = nativeKeysym;
    if (!keysym)
        return std::nullopt;
    return KeyCombo{keysym, mask};
}

size_t qHash(const KeyCombo &combo, size_t seed)
{
    return qHashMulti(seed, combo.keyCode, combo.modifiers);
}
