#pragma once

// The short names of the facts in FamilyLocal that more than one file of the family engine
// reads and writes. Not for use outside the Family role.

#include <QString>

namespace FamilyLocalKeys {

inline const QString memberKey = QStringLiteral("memberUid");
inline const QString familyNameKey = QStringLiteral("familyName");
inline const QString selfPersonKey = QStringLiteral("selfPersonUid");

} // namespace FamilyLocalKeys
