#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

class OwnerPasswordPrompt;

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
};

// The application's own password prompt, used where no polkit agent can ask.
class OwnerPasswordPrompt
{
public:
    // The typed password, or none when the user cancelled. Runs once.
    using Answer = std::function<void(std::optional<QByteArray> password)>;

    virtual ~OwnerPasswordPrompt() = default;
    // Whether anything can show the prompt now.
    virtual bool canAsk() const { return true; }
    // `reason` says what the check is for; `error` is empty or why the last try failed.
    virtual void ask(const QString &reason, const QString &error, Answer answer) = 0;
};

// The prompt as a signal: the owner check is made with it, and the window side, made later,
// answers with its dialog. While nobody listens it cannot ask and cancels every request.
class OwnerPasswordRequests final : public QObject, public OwnerPasswordPrompt
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool canAsk() const override;
    void ask(const QString &reason, const QString &error, Answer answer) override;

signals:
    // One dialog answers; `answer` runs once.
    void asked(const QString &reason, const QString &error, const OwnerPasswordPrompt::Answer &answer);
};

// Checks the login password of the user running the application through PAM, the way
// screen lockers do. Blocks: never call it on the GUI thread.
class PamPasswordCheck
{
public:
    // The service file installed into /etc/pam.d; it includes common-auth.
    static constexpr const char *Service = "ondrava";

    // `confdir` empty: the system's PAM configuration.
    explicit PamPasswordCheck(QString service = QString::fromLatin1(Service), QString confdir = QString(),
                              QString user = QString());
    // The password is wiped before this returns, whatever the answer.
    bool verify(QByteArray &password) const;
    static QString currentUser();

private:
    QString m_service;
    QString m_confdir;
    QString m_user;
};

// Asks polkit, whose authentication agent on the desktop shows the prompt. Where polkit
// is missing or no agent runs, the owner types the login password into the application's
// own prompt and PAM checks it off the GUI thread.
class PolkitOwnerAuthenticator : public OwnerAuthenticator
{
public:
    enum class Bus { system, session };
    static constexpr const char *Service = "org.freedesktop.PolicyKit1";
    static constexpr int Attempts = 3;
    using PasswordCheck = std::function<bool(QByteArray &password)>;

    // Polkit lives on the system bus; tests answer in its place on their private session bus.
    explicit PolkitOwnerAuthenticator(Bus bus = Bus::system, QString service = QString::fromLatin1(Service),
                                      std::shared_ptr<OwnerPasswordPrompt> prompt = nullptr,
                                      PasswordCheck check = PasswordCheck());

    bool isAvailable() const override;
    QString errorString() const override;
    void authenticateOwner(const QString &reason, QObject *context, Done done) override;
    // A check already asking keeps the prompt it started with.
    void setPrompt(std::shared_ptr<OwnerPasswordPrompt> prompt) { m_prompt = std::move(prompt); }

private:
    bool polkitAvailable() const;

    Bus m_bus;
    QString m_service;
    std::shared_ptr<OwnerPasswordPrompt> m_prompt;
    PasswordCheck m_check;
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
