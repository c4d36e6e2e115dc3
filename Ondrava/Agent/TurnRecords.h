#pragma once

#include "ActionLog.h"
#include "DataStore.h"
#include "StoredMessage.h"

#include <QString>
#include <QStringList>

// The attached images of a message, without references to images that have not arrived through sync.
QStringList messageImages(const StoredMessage &message);
void setMessageImages(StoredMessage &message, const QStringList &names);

// Conversation numbers, most recently updated first.
QList<qint64> conversationsByUpdate(DataStore &store);
std::optional<QString> conversationTitle(DataStore &store, qint64 id);

