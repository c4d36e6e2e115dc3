#include "InterfaceFont.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace InterfaceFont {

void preferChineseFace()
{
    QFont font = QGuiApplication::font();
    QStringList families = font.families();
    const QString chinese = QString::fromLatin1(ChineseFamily);
    if (families.contains(chinese))
        return;
    // A face that is not installed is passed over, as if not named.
    families << chinese;
    font.setFamilies(families);
    QGuiApplication::setFont(font);
}

} // namespace InterfaceFont
