#include "DocumentDraft.h"

#include "DocTypes.h"

namespace {

template<typename T>
std::optional<T> preferring(const std::optional<T> &first, const std::optional<T> &second)
{
    return first ? first : second;
}

} // namespace

DocumentDraft DocumentDraft::merging(const DocumentDraft &recognised, const std::optional<QString> &typeAtStart,
                                     const std::optional<qint64> &ownerAtStart) const
{
    DocumentDraft out = *this;
    if (out.number.isEmpty())
        out.number = recognised.number;
    if (out.holder.isEmpty())
        out.holder = recognised.holder;
    if (out.note.isEmpty())
        out.note = recognised.note;
    if (!out.issued)
        out.issued = recognised.issued;
    if (!out.expiry)
        out.expiry = recognised.expiry;
    if (recognised.type && DocTypes::byKey().contains(*recognised.type) && type == typeAtStart)
        out.type = recognised.type;
    if (recognised.ownerId && ownerId == ownerAtStart)
        out.ownerId = recognised.ownerId;
    return out;
}

OneShotQuestions::Scan mergeScanFields(const OneShotQuestions::Scan &current, const OneShotQuestions::Scan &scanned, bool firstPhoto)
{
    const OneShotQuestions::Scan &winner = firstPhoto ? scanned : current;
    const OneShotQuestions::Scan &other = firstPhoto ? current : scanned;
    OneShotQuestions::Scan out;
    out.type = preferring(winner.type, other.type);
    out.name = preferring(winner.name, other.name);
    out.number = preferring(winner.number, other.number);
    out.holder = preferring(winner.holder, other.holder);
    out.note = preferring(winner.note, other.note);
    out.issuedAt = preferring(winner.issuedAt, other.issuedAt);
    out.expiry = preferring(winner.expiry, other.expiry);
    return out;
}

void DocumentHandOver::put(DocumentDraft draft, Recognition recognition)
{
    m_draft = std::move(draft);
    m_recognition = std::move(recognition);
}

std::optional<DocumentDraft> DocumentHandOver::takeDraft()
{
    return std::exchange(m_draft, std::nullopt);
}

DocumentHandOver::Recognition DocumentHandOver::takeRecognition()
{
    return std::exchange(m_recognition, nullptr);
}
