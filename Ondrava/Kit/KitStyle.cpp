#include "KitStyle.h"

#include <QFileSelector>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlFileSelector>

#include <algorithm>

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
    const QList<QQmlAbstractUrlInterceptor *> interceptors = engine.urlInterceptors();
    if (std::any_of(interceptors.cbegin(), interceptors.cend(),
                    [](QQmlAbstractUrlInterceptor *interceptor) { return dynamic_cast<FusionDialogSelector *>(interceptor); }))
        return;
    // A selector for every file that the engine already has goes: this one stands in for it. (An
    // application engine makes its own when it loads its first file, the window, after the
    // window's types have been loaded ahead through this one alone.)
    delete engine.findChild<QQmlFileSelector *>(QString(), Qt::FindDirectChildrenOnly);
    new FusionDialogSelector(engine);
}
