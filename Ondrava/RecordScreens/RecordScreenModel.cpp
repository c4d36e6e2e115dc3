#include "RecordScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Day.h"

#include <QCoreApplication>

QString recordText(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

RecordScreenModel::RecordScreenModel(RecordDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    if (m_deps.store) {
        connect(m_deps.store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            if (models.intersects(m_models))
                reload();
        });
    }
}

QString RecordScreenModel::saveFailedText()
{
    return recordText("保存失败：数据暂时无法写入，请稍后再试");
}

void RecordScreenModel::appear()
{
    // Saves reload the screen as they happen; only a new day since the last load is left to
    // take (a screen made just before it is shown was loaded a moment ago).
    if (!m_loadedDay || *m_loadedDay != today().dayNumber())
        reload();
}

void RecordScreenModel::reload()
{
    m_loadedDay = today().dayNumber();
    loadRecords();
}

void RecordScreenModel::watch(const QSet<QString> &models)
{
    m_models = models;
}

bool RecordScreenModel::save()
{
    if (m_deps.store && m_deps.store->save())
        return true;
    toast(saveFailedText());
    return false;
}

void RecordScreenModel::toast(const QString &text) const
{
    m_deps.toasts->show(text);
}

std::optional<qint64> RecordScreenModel::selfPersonId() const
{
    return m_deps.selfPerson->id();
}

Day RecordScreenModel::today() const
{
    return Day::fromLocal(now());
}

void RecordScreenModel::showMore()
{
    if (!m_hasMore)
        return;
    m_shownRows += m_pageRows;
    reload();
}

void RecordScreenModel::setHasMore(bool more)
{
    if (m_hasMore == more)
        return;
    m_hasMore = more;
    emit hasMoreChanged();
}
