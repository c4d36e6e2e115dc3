#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Asks the device owner to prove who they are (password or fingerprint) before the
// application shows something kept secret. The answer arrives later, on the main thread.
class OwnerAuthenticator
{
public:
    // The polkit action the application installs with its ".policy" file.
    static constexpr const char *ActionId = "org.ondrava.Ondrava.verifyOwner";

    using Done = std::function<void(bool authenticated)>;

    virtual ~OwnerAuthenticator() = default;

    virtual bool isAvailable() const = 0;
    virtual QString errorString() const = 0;
    // `done` runs once, with true only when the owner authenticated; refusal, cancelling
    // or a desktop that cannot ask all give false. Nothing runs once `context` is gone.
    virtual void authenticateOwner(const QString &reason, QObject *context, Done done) = 0;

    // The one the application uses; tests put a stand-in in its place.
    static OwnerAuthenticator &shared();
    static void setShared(std::shared_ptr<OwnerAuthenticator> authenticator);
};

// Asks polkit, whose authentication agent on the desktop shows the prompt.
class PolkitOwnerAuthenticator : public OwnerAuthenticator
{
public:
    enum class Bus { system, session };
    static constexpr const char *Service = "org.freedesktop.PolicyKit1";

    // Polkit lives on the system bus; tests answer in its place on their private session bus.
    explicit PolkitOwnerAuthenticator(Bus bus = Bus::system, QString service = QString::fromLatin1(Service));

    bool isAvailable() const override;
    QString errorString() const override;
    void authenticateOwner(const QString &reason, QObject *context, Done done) override;

private:
    Bus m_bus;
    QString m_service;
};

// Where nothing can ask the owner: always false, with the reason.
class UnavailableOwnerAuthenticator : public OwnerAuthenticator
{
public:
    explicit UnavailableOwnerAuthenticator(QString reason) : m_reason(std::move(reason)) {}
    bool isAvailable() const override { return false; }
    QString errorString() const override { return m_reason; }
    void authenticateOwner(const QString &reason, QObject *context, Done done) override;

private:
    QString m_reason;
};
