#pragma once

#include "SyncValue.h"

#include <QString>

// The shadow keeps a long text as a digest of it: what reads it there is the capture, which
// only asks whether a record's text is still the one last synced, and a digest answers that as
// the text would (the shadow of a store of years of chats was as large as the store). Records
// whose shadow is also read as records keep their texts whole: people and documents (the
// family's scope serves a moved record from it), the roster, the secrets and keys only the
// shadow holds, the family's own records. So do picture names, which the uploads look for.
// A digest never leaves the device, nor reaches a record.
namespace ShadowDigest {

// Whether `entity`'s shadow keeps every value as it is.
bool keepsWhole(const QString &entity);
// The value as the shadow of `entity` keeps it.
SyncValue stored(const QString &entity, const SyncValue &value);
bool isDigest(const SyncValue &value);
// Whether `value` (none: absent) is the value the shadow holds as `held` (none: absent): the
// merge's sameValue, and for a digest, the same text.
bool matches(const SyncValue *value, const SyncValue *held);

} // namespace ShadowDigest
