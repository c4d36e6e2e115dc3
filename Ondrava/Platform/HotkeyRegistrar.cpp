#include "HotkeyRegistrar.h"

#include <QKeySequence>
#include <QStringList>

QString KeyCombo::display() const
{
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    parts << QKeySequence(key).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}
