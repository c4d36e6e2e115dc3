#pragma once

#include <QString>
#include <QtGlobal>

// Sync identities of records, in the UUID text form (lower case, 8-4-4-4-12).

class QByteArray;

// The UUID text of exactly 16 bytes: two lower-case hex digits a byte, groups 8-4-4-4-12.
QString uuidText(const QByteArray &bytes);

// A version-7 uid: the first 48 bits are the millisecond count, the rest random, so a uid
// made in a later millisecond sorts after an earlier one as text.
QString newUid(quint64 millisecondsSince1970);
// A fresh uid of the current time (a clock before 1970 counts as 1970).
QString newUid();

// A version-8 uid named by a namespace and a key: the first 16 bytes of the SHA-256 of
// "ondrava:<namespace>:<key>". Every device derives the same text for the same singleton.
QString stableUid(const QString &nameSpace, const QString &key);
