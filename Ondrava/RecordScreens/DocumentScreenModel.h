#pragma once

#include "Assistants.h"
#include "DocumentDraft.h"
#include "RecordScreenModel.h"
#include "VaultGateModel.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

class Document;
class Person;

// One document or a new one: owner, type, number, holder, dates, note and photos read by a
// model service after the user agreed. The form is written only on "保存".
class DocumentScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QVariant owner READ ownerValue WRITE setOwnerValue NOTIFY edited)
    Q_PROPERTY(QVariant type READ typeValue WRITE setTypeValue NOTIFY edited)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY edited)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY edited)
    Q_PROPERTY(QString holder READ holder WRITE setHolder NOTIFY edited)
    Q_PROPERTY(QVariant issued READ issuedValue WRITE setIssuedValue NOTIFY edited)
    Q_PROPERTY(QVariant expiry READ expiryValue WRITE setExpiryValue NOTIFY edited)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY edited)
    Q_PROPERTY(QStringList photos READ photos NOTIFY photosChanged)
    Q_PROPERTY(int viewing READ viewing WRITE setViewing NOTIFY photosChanged)
    Q_PROPERTY(bool pick MEMBER m_pick NOTIFY photosChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanChanged)
    // "scanning", "consent", "failed" or "".
    Q_PROPERTY(QString banner READ banner NOTIFY scanChanged)
    Q_PROPERTY(QString photoHint READ photoHint NOTIFY scanChanged)

    Q_PROPERTY(VaultGateModel *gate READ gate CONSTANT)
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY edited)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY edited)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY edited)
    // {value, label, icon} of the owner and type chips.
    Q_PROPERTY(QVariantList ownerOptions READ ownerOptions NOTIFY edited)
    Q_PROPERTY(bool showOwnerChips READ showOwnerChips NOTIFY edited)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions NOTIFY edited)
    Q_PROPERTY(bool showName READ showName NOTIFY edited)
    Q_PROPERTY(bool showNumber READ showNumber NOTIFY edited)
    // A stored number stays masked (its tail only) until the owner proves who they are, as on
    // the chat's document card.
    Q_PROPERTY(bool numberConcealed READ numberConcealed NOTIFY edited)
    Q_PROPERTY(QString concealedNumber READ concealedNumber NOTIFY edited)
    // Why the owner cannot be asked on this desktop; empty while nothing is known to be wrong.
    Q_PROPERTY(QString revealProblem READ revealProblem NOTIFY edited)
    Q_PROPERTY(bool showExpiry READ showExpiry NOTIFY edited)
    Q_PROPERTY(QString holderPlaceholder READ holderPlaceholder NOTIFY edited)
    Q_PROPERTY(QString countdown READ countdown NOTIFY edited)
    Q_PROPERTY(QString countdownLevel READ countdownLevel NOTIFY edited)
    Q_PROPERTY(bool showRenewal READ showRenewal NOTIFY edited)

public:
    // `ownerId` presets the owner of a new document (0: the user).
    DocumentScreenModel(RecordDeps deps, qint64 id, qint64 ownerId, QObject *parent = nullptr);

    QVariant ownerValue() const { return m_owner; }
    void setOwnerValue(const QVariant &owner);
    qint64 owner() const { return m_owner; }
    QVariant typeValue() const { return m_type; }
    void setTypeValue(const QVariant &type);
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString holder() const { return m_holder; }
    void setHolder(const QString &holder);
    QVariant issuedValue() const;
    void setIssuedValue(const QVariant &day);
    std::optional<Day> issued() const { return m_issued; }
    QVariant expiryValue() const;
    void setExpiryValue(const QVariant &day);
    std::optional<Day> expiry() const { return m_expiry; }
    void setExpiry(const std::optional<Day> &day);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    QStringList photos() const { return m_photos; }
    int viewing() const { return m_viewing; }
    void setViewing(int index);
    bool scanning() const { return m_scanning; }
    bool scanFailed() const { return m_scanFailed; }
    QStringList waitingConsent() const { return m_waitingConsent; }
    bool canScan() const { return m_canScan; }
    QString banner() const;
    QString photoHint() const;

    VaultGateModel *gate() { return &m_gate; }
    bool isNew() const { return m_id == 0; }
    QString title() const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    QVariantList ownerOptions() const;
    bool showOwnerChips() const;
    QVariantList typeOptions() const;
    bool showName() const { return m_type == QLatin1String("other"); }
    bool showNumber() const;
    bool numberConcealed() const;
    QString concealedNumber() const;
    QString revealProblem() const { return m_gate.problem(); }
    // Asks the owner; success shows the number here and opens the vault's gates.
    Q_INVOKABLE void revealNumber();
    bool showExpiry() const;
    QString holderPlaceholder() const;
    QString countdown() const;
    QString countdownLevel() const;
    bool showRenewal() const;
    bool ownerMissing() const;
    std::optional<QString> ownerLabel() const;

    // Fills the form once (and takes a draft the filing flow left); refreshes `canScan` always.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void askRenewal();
    // Leaves the screen (the locked gate's way back).
    Q_INVOKABLE void dismiss() { close(); }
    QString renewalPrompt(const Day &expiry) const;

    // Photos: one stored by the image source (empty: it stored nothing), dropped files,
    // reordering, taking one out of the list.
    Q_INVOKABLE void addPhoto(const QString &name);
    Q_INVOKABLE void addDroppedFiles(const QList<QUrl> &files);
    Q_INVOKABLE void movePhoto(int from, int to);
    Q_INVOKABLE void deletePhoto(int index);
    Q_INVOKABLE void acceptConsent();
    void recognize(const QString &name, bool first);
    void applyScan(const Assistants::Scan &scan, bool first);

signals:
    void edited();
    void photosChanged();
    void scanChanged();

protected:
    void loadRecords() override;

private:
    std::shared_ptr<Document> stored() const;
    QList<std::shared_ptr<Person>> otherPeople() const;
    std::shared_ptr<Person> ownerPerson() const;
    void setScanning(bool scanning, bool failed);
    QCoro::Task<void> runScan(QString image, QList<ScanRoute::Pick> picks, bool first);
    QCoro::Task<void> runPendingRecognition(DocumentHandOver::Recognition recognition);
    void close();

    const qint64 m_id;
    const qint64 m_presetOwner;
    VaultGateModel m_gate;
    QList<std::shared_ptr<Person>> m_everyone;
    qint64 m_owner = 0;
    QString m_type;
    QString m_name, m_number, m_holder, m_note;
    std::optional<Day> m_issued, m_expiry;
    QStringList m_photos;
    int m_viewing = -1;
    bool m_pick = false;
    bool m_scanning = false;
    bool m_scanFailed = false;
    QStringList m_waitingConsent;
    bool m_canScan = false;
    bool m_loaded = false;
    std::optional<Day> m_storedExpiry;
    QString m_storedNumber;
    bool m_numberShown = false;
};
