#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// One family invitation about to be confirmed: the invitation's one-time secret from an
// invite link ("ondrava://family?v=1&k=<secret>&n=<name>") and the family's name. The secret is
// not the family's key: it only names the relay channel where the joining device asks the
// inviter, who lets it in or not. Every parse makes a new `id`, so the same link opened twice
// is asked about twice.
struct FamilyInviteRoute
{
    QUuid id;
    QByteArray secret; // 32 bytes
    QString name;

    // The pair code the secret stands for on the relay: its base64url text.
    QString code() const { return codeOf(secret); }
    static QString codeOf(const QByteArray &secret);

    // Longer texts are no invite (the program's link handler drops them as well).
    static constexpr int maxLinkLength = 8192;
    // A family name holds at most this many user-perceived characters.
    static constexpr int maxNameCharacters = 20;

    // The link of a 32-byte invitation secret and the family's name; empty for any other secret.
    static QString link(const QByteArray &secret, const QString &name);
    // The secret and the name of a family invite link; none for anything else, without a
    // reason. The name loses control characters and is cut to 20 characters.
    static std::optional<std::pair<QByteArray, QString>> parse(const QString &text);
    // A new route for an invite link, none for anything else.
    static std::optional<FamilyInviteRoute> fromLink(const QString &text);

    // A family name as it may be shown and kept: no control characters, at most 20 characters.
    static QString cleanName(const QString &name);
};

// What the joining screen does with the text of a scanned QR code, a pasted link or an opened
// address.
struct FamilyScan
{
    Q_DECLARE_TR_FUNCTIONS(FamilyScan)

public:
    enum class Kind {
        nothing,   // no code found: a toast
        invite,    // a family invite: ask to join
        addDevice, // a device link of the user's own circle: the note
        foreign,   // anything else: a toast
    };

    Kind kind = Kind::nothing;
    std::optional<FamilyInviteRoute> route;

    static FamilyScan recognise(const std::optional<QString> &text);
    // A device link of the program's scheme.
    static bool isDeviceLink(const QString &text);

    static QString noCodeText();
    static QString foreignText();
    static QString addDeviceText();
    // On the inviting device, for a pair-code request that asks to add a device.
    static QString deviceRequestText();
    static QString scannerTitle();
    static QString scannerHint();
};
