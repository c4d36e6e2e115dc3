#pragma once

#include <QString>
#include <QtGlobal>

class DataStore;

// The visible number of a new record of a numbered model in `store`; 0 when none is left or it
// could not be written (no record has 0). Conversations, their messages and the action log keep
// their counters in the store file, so a stored message saves no settings file; the other
// models count in the user defaults (nextRecordNumber). Never lower than the user-defaults
// counter of the model, which a restore raises, nor than the highest number stored at opening.
qint64 takeRecordNumber(DataStore &store, const QString &typeName);

template<typename Model>
qint64 takeRecordNumber(DataStore &store)
{
    return takeRecordNumber(store, Model::staticSchema().typeName);
}
