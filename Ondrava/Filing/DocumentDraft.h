#pragma once

#include "OneShotQuestions.h"
#include "Day.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

// The fields of a document prepared outside the document screen (a dropped or opened file).
struct DocumentDraft
{
    std::optional<QString> type;
    QString number;
    QString holder;
    QString note;
    std::optional<Day> issued;
    std::optional<Day> expiry;
    // Stored image names, in order.
    QStringList images;
    std::optional<qint64> ownerId;

    friend bool operator==(const DocumentDraft &, const DocumentDraft &) = default;

    // `recognised` merged into this form, which had `typeAtStart` and `ownerAtStart` when the
    // recognition began: texts and dates only fill what is empty, the images stay the form's,
    // and a type or owner the user changed meanwhile is kept.
    DocumentDraft merging(const DocumentDraft &recognised, const std::optional<QString> &typeAtStart,
                          const std::optional<qint64> &ownerAtStart) const;
};

// What the recognition of a prepared document came to.
struct DocumentRecognition
{
    enum class Kind { filled, failed, redirected };
    Kind kind = Kind::failed;
    DocumentDraft draft; // filled only

    static DocumentRecognition filled(DocumentDraft draft) { return {Kind::filled, std::move(draft)}; }
    static DocumentRecognition failed() { return {Kind::failed, {}}; }
    static DocumentRecognition redirected() { return {Kind::redirected, {}}; }
};

// Two sets of fields read from photos, field by field: for the first photo the second set wins
// where it has a value; for a later photo the first set wins where it has one.
OneShotQuestions::Scan mergeScanFields(const OneShotQuestions::Scan &current, const OneShotQuestions::Scan &scanned, bool firstPhoto);

// The hand-over from the filing flow to a new document screen: the flow leaves a draft and the
// recognition it started, then opens the screen, which takes both. The container owns one and
// hands it to both sides. Main thread.
class DocumentHandOver
{
public:
    using Recognition = std::function<QCoro::Task<DocumentRecognition>()>;

    void put(DocumentDraft draft, Recognition recognition);
    std::optional<DocumentDraft> takeDraft();
    Recognition takeRecognition();

private:
    std::optional<DocumentDraft> m_draft;
    Recognition m_recognition;
};
