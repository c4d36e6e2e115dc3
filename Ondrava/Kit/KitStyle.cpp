#include "KitStyle.h"

#include <QFileSelector>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlFileSelector>

namespace {

// Picks Fusion's variant of Qt's dialog files. Only those files have variants by style, so every
// other address is left as it is: a general file selector asks the resources or the disk for a
// folder of each selector beside every file the engine reads, a tenth of the QML loader's work at
// the start.
class FusionDialogSelector final : public QObject, public QQmlAbstractUrlInterceptor
{
public:
    explicit FusionDialogSelector(QQmlEngine &engine) : QObject(&engine), m_engine(&engine)
    {
        m_selector.setExtraSelectors({QStringLiteral("Fusion")});
        engine.addUrlInterceptor(this);
    }
    ~FusionDialogSelector() override { m_engine->removeUrlInterceptor(this); }

    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmldirFile || !url.path().contains(QLatin1String("/QtQuick/Dialogs/")))
            return url;
        return m_selector.select(url);
    }

private:
    QQmlEngine *m_engine;
    QFileSelector m_selector;
};

} // namespace

void useFusionDialogs(QQmlEngine &engine)
{
    if (engine.findChild<FusionDialogSelector *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // An application engine comes with a selector for every file: this one stands in for it.
    delete engine.findChild<QQmlFileSelector *>(QString(), Qt::FindDirectChildrenOnly);
    new FusionDialogSelector(engine);
}
