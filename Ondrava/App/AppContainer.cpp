#include "AppContainer.h"

#include "AppSettings.h"
#include "DataStore.h"
#include "ModelList.h"
#include "OpenAIClient.h"
#include "Region.h"
#include "SearchAutoProbe.h"
#include "SearchBackends.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QPointer>

AppContainer *AppContainer::current = nullptr;

namespace {
// Tells the container when the system locale changes, which can change the region.
class LocaleWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LocaleChange)
            Region::resetCurrent();
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

std::unique_ptr<AppContainer> AppContainer::open(QString *error)
{
    return make([](QString *openError) { return DataStore::openDefault(openError); }, error);
}

std::unique_ptr<AppContainer> AppContainer::make(const StoreOpener &openStore, QString *error)
{
    std::unique_ptr<AppContainer> container(new AppContainer);
    if (!container->build(openStore, error))
        return nullptr;
    return container;
}

bool AppContainer::build(const StoreOpener &openStore, QString *error)
{
    m_session = std::make_unique<QNetworkAccessManager>();
    m_searchSession = std::make_unique<QNetworkAccessManager>();

    m_settings = std::make_unique<AppSettings>();
    m_searchBackends = std::make_unique<SearchBackends>(m_searchSession.get());
    m_modelList = std::make_unique<ModelList>(m_session.get());

    m_store = openStore(error);
    if (!m_store)
        return false;

    m_llm = std::make_unique<OpenAIClient>(m_session.get(), []() -> QCoro::Task<LLMConfig> {
        co_return AppSettings::llmConfig(AppSettings::storedActive());
    });
    SearchBackends *searchBackends = m_searchBackends.get();
    m_searchAutoProbe = std::make_unique<SearchAutoProbe>(
        m_settings.get(), [searchBackends](LLMConfig config) { return searchBackends->probe(std::move(config)); });
    m_vision = std::make_unique<OpenAIClient>(m_session.get(), []() -> QCoro::Task<LLMConfig> {
        co_return AppSettings::visionConfig();
    });

    m_recordsChanged = [] {};

    m_store->seedDefaultCards(m_settings->onboarded());

    QPointer<DataStore> store(m_store.get());
    Region::setStoredRegionProvider([store]() -> std::optional<QString> {
        if (!store)
            return std::nullopt;
        const auto values = store->profileValues();
        const auto found = values.constFind(QStringLiteral("app_region"));
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    });
    Region::resetCurrent();

    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new LocaleWatcher(this));
    // A saved profile entry may hold a new region; the next reading looks again.
    connect(m_store.get(), &DataStore::didSave, this, [] { Region::resetCurrent(); });

    QPointer<AppContainer> self(this);
    m_settings->onProvidersChanged = [self] {
        if (self)
            self->m_searchAutoProbe->run(QDateTime::currentDateTimeUtc());
    };
    m_searchAutoProbe->run(QDateTime::currentDateTimeUtc());
    return true;
}

AppContainer::~AppContainer()
{
    if (current == this)
        current = nullptr;
    Region::setStoredRegionProvider({});
    Region::resetCurrent();
}

QCoro::Task<void> AppContainer::start()
{
    m_searchAutoProbe->run(QDateTime::currentDateTimeUtc());
    co_return;
}

QCoro::Task<void> AppContainer::periodicRefresh()
{
    co_return;
}

void AppContainer::recordsChanged()
{
    m_recordsChanged();
}
