#pragma once

#include "FamilyInvite.h"
#include "FamilyScreenEngine.h"
#include "PairCode.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class FamilyScreens;

// The joining screen: a typed pair code, or an invite read from a QR picture, pasted or opened
// as a link and confirmed, posts a join request and waits up to 300 s for the inviter's
// approval, which brings the family's keys.
class JoinFamilyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyScreens")
    // Undefined until first shown, then whether this device was already in a family.
    Q_PROPERTY(QVariant already READ already NOTIFY changed)
    Q_PROPERTY(QString alreadyText READ alreadyText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The code whose answer is awaited (an invite link's stands for its secret), empty while none is.
    Q_PROPERTY(QString entered READ entered NOTIFY changed)
    Q_PROPERTY(QString enteredLine READ enteredLine NOTIFY changed)
    // A string, or undefined.
    Q_PROPERTY(QVariant note READ note NOTIFY changed)
    // The confirmation alert: shown while an invitation waits for "加入" or "取消".
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    // The user never gave their name: the request and the family would call them nothing but
    // 我, so the form asks for it.
    Q_PROPERTY(bool needsName READ needsName NOTIFY changed)
    Q_PROPERTY(QString yourName READ yourName WRITE setYourName NOTIFY changed)
    Q_PROPERTY(QString scannerTitle READ scannerTitle CONSTANT)
    Q_PROPERTY(QString scannerHint READ scannerHint CONSTANT)

public:
    static constexpr qint64 answerWaitMs = 300'000;
    static constexpr int answerPauseMs = 2000;

    explicit JoinFamilyModel(FamilyScreens *services, QObject *parent = nullptr);
    ~JoinFamilyModel() override;

    QVariant already() const { return m_already ? QVariant(*m_already) : QVariant(); }
    QString alreadyText() const;
    bool busy() const { return m_busy; }
    QString entered() const { return m_entered.value_or(QString()); }
    QString enteredLine() const;
    QVariant note() const { return m_note ? QVariant(*m_note) : QVariant(); }
    bool confirming() const { return m_confirming.has_value(); }
    QString confirmTitle() const;
    bool needsName() const { return m_needsName; }
    QString yourName() const { return m_yourName; }
    void setYourName(const QString &name);
    QString scannerTitle() const { return FamilyScan::scannerTitle(); }
    QString scannerHint() const { return FamilyScan::scannerHint(); }
    const std::optional<JoinOffer> &offer() const { return m_offer; }

    // The screen came on screen: the first time it takes the router's invitation.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // A normalised pair code from the code field.
    Q_INVOKABLE void sendCode(const QString &code);
    // What the scanner read (a string, or undefined when it found no code) or the link field took.
    Q_INVOKABLE void handleText(const QVariant &text);
    // The alert's "加入" and "取消".
    Q_INVOKABLE void confirmJoin();
    Q_INVOKABLE void cancelConfirm();

signals:
    void changed();

private:
    void join(LinkPairing::Admission admission, QString name);
    QCoro::Task<void> runJoin(LinkPairing::Admission admission, QString name);
    // `family` is the invite link's family name; none for a typed code.
    QCoro::Task<void> runSend(QString code, std::optional<QString> family);
    QCoro::Task<void> waitForKeys(quint64 generation, PairJoin join);
    void setEntered(std::optional<QString> code);
    // Before a request goes out: the name typed becomes the user's, and the request carries it.
    // False, with the note that asks for it, while none is typed.
    bool takeName();

    QPointer<FamilyScreens> m_services;
    std::optional<bool> m_already;
    std::optional<FamilyInviteRoute> m_invite;
    std::optional<JoinOffer> m_offer;
    bool m_needsName = false;
    QString m_yourName;
    std::optional<QString> m_entered;
    // Where the awaited answer comes and how it opens.
    std::optional<PairJoin> m_join;
    // The awaited request came from an invite link of this family.
    std::optional<QString> m_enteredFamily;
    std::optional<QString> m_note;
    bool m_busy = false;
    std::optional<FamilyInviteRoute> m_confirming;
    bool m_shown = false;
    quint64 m_waitGeneration = 0;
    // The form left the screen while an answer was awaited.
    bool m_waitStopped = false;
};

// The link field's rules for QML.
class FamilyLinkCheck : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Empty when the trimmed text is a family invite, a pairing link or a device link, else
    // the message to show under the field.
    Q_INVOKABLE static QString error(const QString &text);
    Q_INVOKABLE static QString trimmed(const QString &text) { return text.trimmed(); }
};
