#pragma once

#include "MergePair.h"
#include "PersonDetails.h"
#include "Toasts.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DataStore;
class FamilyLocal;
class Person;

// A merge whose save the store refused; everything it changed was taken back. `text` is the
// store's reason, shown after "没有成功：".
class MergeSaveError : public std::exception
{
public:
    explicit MergeSaveError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// People kept twice, once privately and once in the family: finds such pairs once per family
// person and device, asks about each pair once (an inbox item and a card on the family screen),
// and on yes folds the private record into the family's. The family engine holds the one
// instance; everything runs on the GUI thread against the store's main context.
class FamilyMerges : public QObject
{
    Q_OBJECT
public:
    FamilyMerges(DataStore &store, FamilyLocal &local, QObject *parent = nullptr);
    ~FamilyMerges() override;

    // The keys of every pair that has been asked ("mergeAsked").
    QSet<QString> asked() const { return m_asked; }
    // Reads "mergeAsked" again (after the family values were cleared); tells only on a change.
    void reloadAsked();

    // Examines the family people this device has not seen yet and asks about their new pairs;
    // returns the pairs this call asked.
    QList<MergePair> check();
    // The open questions among `people` (all Person records); `profile` as the store gives it.
    QList<MergePair> pending(const QList<std::shared_ptr<Person>> &people, const QHash<QString, QString> &profile) const;
    // Moves the private person's documents and plans to the family person, fills in what the
    // family record lacks and deletes the private one, in one save. False when there was
    // nothing to merge. Throws MergeSaveError when the save failed (nothing is changed then).
    bool merge(const QString &privateUid, const QString &familyUid);
    // Remembers the pair as declined in the profile ("family_merge_no").
    void decline(const QString &privateUid, const QString &familyUid);
    // Dismisses the inbox questions that are no longer open.
    void dismissStale();
    // The declined keys of the profile.
    QSet<QString> declined() const;

signals:
    void askedChanged();

private:
    void setAsked(const QSet<QString> &asked);
    // Dismisses the open inbox questions of every pair not in `pending`.
    void dismissAllBut(const QList<MergePair> &pending);

    DataStore &m_store;
    FamilyLocal &m_local;
    QSet<QString> m_asked;
};

// The pairs of a private and a family person who seem to be the same one, sorted by family
// uid, then private uid. `onlyFamilyUids` limits the family side when given.
QList<MergePair> detectMergePairs(const QList<std::shared_ptr<Person>> &people,
                                  const std::optional<QString> &selfPersonUid, const QSet<QString> &declined,
                                  const QSet<QString> &mergedPrivate,
                                  const std::optional<QSet<QString>> &onlyFamilyUids = std::nullopt);
// Same legal name, or same name with the same full birth date of the same calendar.
bool isSamePerson(const Person &privatePerson, const Person &familyPerson);
// The declined list with the pair appended once, as JSON text.
QString addDeclinedPair(const std::optional<QString> &list, const QString &privateUid, const QString &familyUid);
// A JSON array's strings (other elements skipped); none for anything that is not an array.
std::optional<QStringList> decodeStringList(const std::optional<QString> &text);

// The answer to a same-person question from a screen or the inbox: merges (or declines), then
// reloads the family and says how it went; a failed merge shows its error and changes nothing.
void answerMerge(FamilyMerges &merges, const MergePair &pair, bool merge, const std::function<void()> &familyChanged,
                 Toasts &toasts);
