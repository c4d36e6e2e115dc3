/*
 * Holds one shared instance of each kind for the life of the process, so the pointers find returns
 * stay valid and can be kept.
 */
#include "PlanKind.h"

#include "CardKind.h"
#include "IouKind.h"
#include "LoanKind.h"

namespace PlanKinds {

const std::vector<const PlanKind *> &all()
{
    static const LoanKind loan;
    static const CardKind card;
    static const IouKind iou;
    static const std::vector<const PlanKind *> kinds{&loan, &card, &iou};
    return kinds;
}

const PlanKind *find(const QString &key)
{
    for (const PlanKind *kind : all()) {
        if (kind->key() == key)
            return kind;
    }
    return nullptr;
}

} // namespace PlanKinds
