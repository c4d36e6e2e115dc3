#include "StartFailureBox.h"

#include "AppLanguage.h"
#include "KitLanguage.h"

#include <QCoreApplication>
#include <QMessageBox>

std::unique_ptr<QMessageBox> startFailureBox(const QString &error, const QString &detail)
{
    // Before the box is made: Qt translates its buttons as it makes them.
    setKitLanguage(currentLanguage());
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QCoreApplication::translate("Ask", "岚朵无法启动"), error);
    if (!detail.isEmpty())
        box->setDetailedText(detail);
    return box;
}
