#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// Carries requests that arrive from outside the windows (the ask command, opened links)
// to the screens that take them. It only stores and announces; the screens act.
class AppRouter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A request for the chat that waits for the main window.
    struct Pending
    {
        enum class Kind { Prompt, Voice };
        Kind kind = Kind::Voice;
        QString text;

        static Pending prompt(const QString &text) { return {Kind::Prompt, text}; }
        static Pending voice() { return {Kind::Voice, {}}; }
        bool operator==(const Pending &other) const
        {
            return kind == other.kind && (kind == Kind::Voice || text == other.text);
        }
    };

    // An opened device link of a new device: the main window asks whether to let it in.
    struct LinkRoute
    {
        QUuid id;
        QString link;
        bool operator==(const LinkRoute &other) const { return id == other.id; }
    };
    // An opened family invite: the join screen asks whether to join the family. Only the
    // invitation's one-time secret (where to ask the inviter, not the family's key) and the
    // family's name are kept, never the link.
    struct FamilyInvite
    {
        QUuid id;
        QByteArray secret;
        QString name;
        bool operator==(const FamilyInvite &other) const { return id == other.id; }
    };

    const std::optional<Pending> &pending() const { return m_pending; }
    // Stores the value; announces only a real change.
    void setPending(std::optional<Pending> value);
    // Hands the pending request over and empties the field.
    std::optional<Pending> takePending();

    const std::optional<LinkRoute> &linking() const { return m_linking; }
    // A new route replaces the one shown.
    void setLinking(std::optional<LinkRoute> value);
    const std::optional<FamilyInvite> &familyInvite() const { return m_familyInvite; }
    // A later invite replaces one not yet taken.
    void setFamilyInvite(std::optional<FamilyInvite> value);
    // Hands the waiting invite over and empties the field.
    std::optional<FamilyInvite> takeFamilyInvite();

signals:
    void pendingChanged();
    void linkingChanged();
    void familyInviteChanged();

private:
    std::optional<Pending> m_pending;
    std::optional<LinkRoute> m_linking;
    std::optional<FamilyInvite> m_familyInvite;
};
