#pragma once

#include "BirthdayDraftModel.h"
#include "RecordScreenModel.h"

#include <QVariantList>

#include <memory>

class Person;

// One person of the user's circle, or a new one (number 0): the form, its documents, deleting
// the person with them, gift ideas, and binding the record as the user ("本人").
class PersonScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY edited)
    Q_PROPERTY(QString realName MEMBER m_realName NOTIFY edited)
    Q_PROPERTY(QString relation READ relation WRITE setRelation NOTIFY edited)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY edited)
    Q_PROPERTY(QString city MEMBER m_city NOTIFY edited)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY edited)
    Q_PROPERTY(QString occupation MEMBER m_occupation NOTIFY edited)
    Q_PROPERTY(QString gender MEMBER m_gender NOTIFY edited)
    Q_PROPERTY(QString height MEMBER m_height NOTIFY edited)
    Q_PROPERTY(QString bloodType MEMBER m_bloodType NOTIFY edited)
    Q_PROPERTY(QString allergies MEMBER m_allergies NOTIFY edited)
    Q_PROPERTY(QString medications MEMBER m_medications NOTIFY edited)
    Q_PROPERTY(QString conditions MEMBER m_conditions NOTIFY edited)
    Q_PROPERTY(QString eyesight MEMBER m_eyesight NOTIFY edited)
    Q_PROPERTY(QString note MEMBER m_note NOTIFY edited)
    // The birthday form, as the birthday editor binds it.
    Q_PROPERTY(BirthdayDraftModel *birthday READ birthday CONSTANT)

    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(bool family READ family CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY edited)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY edited)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY edited)
    Q_PROPERTY(bool ownRecord READ ownRecord NOTIFY recordChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY edited)
    // {value, label} of the relation chips, the category now selected (null while "本人" is picked).
    Q_PROPERTY(QVariantList relationOptions READ relationOptions CONSTANT)
    Q_PROPERTY(QVariant relationCategory READ relationCategoryNow NOTIFY edited)
    Q_PROPERTY(bool selfOffered READ selfOffered NOTIFY recordChanged)
    Q_PROPERTY(bool bindSelf READ bindSelf WRITE setBindSelf NOTIFY edited)
    Q_PROPERTY(QString claimant READ claimant NOTIFY recordChanged)
    Q_PROPERTY(bool confirmSelf READ confirmSelf WRITE setConfirmSelf NOTIFY bindingChanged)
    Q_PROPERTY(bool binding READ binding NOTIFY bindingChanged)
    Q_PROPERTY(QString bindTitle READ bindTitle NOTIFY bindingChanged)
    Q_PROPERTY(QString bindExplanation READ bindExplanation NOTIFY bindingChanged)
    Q_PROPERTY(QStringList oldDevices READ oldDevices NOTIFY bindingChanged)
    // A new person for the family: who will see it; empty otherwise.
    Q_PROPERTY(QString familyHint READ familyHint CONSTANT)
    // The person's document cards {id, title, tail, status, level, type}.
    Q_PROPERTY(QVariantList docCards READ docCards NOTIFY recordChanged)
    Q_PROPERTY(bool showDelete READ showDelete NOTIFY recordChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY edited)

public:
    PersonScreenModel(RecordDeps deps, qint64 id, bool family, QObject *parent = nullptr);
    ~PersonScreenModel() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString relation() const { return m_relation; }
    void setRelation(const QString &relation);

    BirthdayDraftModel *birthday() const { return m_birthday; }

    bool isNew() const { return m_id == 0; }
    bool family() const { return m_family; }
    QString title() const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    bool ownRecord() const;
    bool canSave() const { return !m_name.isEmpty() && !m_binding; }
    QVariantList relationOptions() const;
    QVariant relationCategoryNow() const;
    bool selfOffered() const;
    bool bindSelf() const { return m_bindSelf; }
    void setBindSelf(bool picked);
    QString claimant() const;
    bool confirmSelf() const { return m_confirmSelf; }
    void setConfirmSelf(bool open);
    bool binding() const { return m_binding; }
    QString bindTitle() const;
    QString bindExplanation() const;
    QStringList oldDevices() const;
    QString familyHint() const;
    QVariantList docCards() const { return m_docCards; }
    qint64 docOwner() const { return ownRecord() ? 0 : m_id; }
    bool showDelete() const;
    QString deleteTitle() const;

    // Copies the stored person into the form, once per screen.
    Q_INVOKABLE void load();
    // A tap on a relation chip ("" for "不选").
    Q_INVOKABLE void chooseRelation(const QString &option);
    Q_INVOKABLE void toggleSelf();
    Q_INVOKABLE void saveTapped();
    // Writes the form; the saved person's uid, none when the store refused it.
    std::optional<QString> save(bool bindSelf);
    Q_INVOKABLE void remove();
    Q_INVOKABLE void giftIdeas();
    Q_INVOKABLE void confirmBind();
    Q_INVOKABLE void openDocument(qint64 id);
    Q_INVOKABLE void addDocument();

    // The gift prompt for these states.
    static QString giftPrompt(const QString &name, const QString &relation, const QString &note);

signals:
    void edited();
    void recordChanged();
    void bindingChanged();
    void closeRequested();

protected:
    void loadRecords() override;

private:
    std::shared_ptr<Person> stored() const;
    SelfBindHooks::State bindState() const;
    void close();
    QCoro::Task<void> runBinding(QString uid);

    const qint64 m_id;
    const bool m_family;
    QString m_name, m_realName, m_relation, m_phone, m_city, m_address, m_occupation, m_gender, m_height,
        m_bloodType, m_allergies, m_medications, m_conditions, m_eyesight, m_note;
    BirthdayDraftModel *m_birthday = nullptr;
    bool m_loaded = false;
    bool m_bindSelf = false;
    bool m_confirmSelf = false;
    bool m_binding = false;
    std::shared_ptr<Person> m_person;
    int m_docCount = 0;
    QVariantList m_docCards;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

