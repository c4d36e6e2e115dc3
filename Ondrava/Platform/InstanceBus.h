#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QThread;

// The running application's address on the session bus. The first process of a user
// session owns the name; later starts hand their request over and exit.
class InstanceBus : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *DefaultService = "org.ondrava.Ondrava";
    static constexpr const char *ObjectPath = "/org/ondrava/Ondrava";
    static constexpr const char *Interface = "org.ondrava.Ondrava";

    // Answers an ask request later; the caller waits until it is called once.
    using AskReply = std::function<void(const QString &reply)>;

    explicit InstanceBus(QString serviceName = QString::fromLatin1(DefaultService), QObject *parent = nullptr);
    ~InstanceBus() override;

    // Whether a session bus answers within `timeout`. A bus that never answers leaves a thread
    // blocked inside D-Bus: the caller then ends the process without unwinding.
    static bool busAnswers(std::chrono::milliseconds timeout);
    // Without an address in the environment, the login's own bus in the runtime folder is used
    // when it exists; D-Bus is never left to start a private bus of its own for the display
    // ("autolaunch"), where the running application would not be found. Call before any D-Bus use.
    static void useLoginSessionBus();
    QString errorString() const;
    QString serviceName() const;

    // Claims the name for this process. False when another instance holds it or the
    // bus is missing (errorString() tells which).
    bool claim();

    // True while some process owns the name.
    bool isRunning() const;
    // Waits until some process owns the name (a just-started instance), up to timeoutMs.
    bool waitUntilRunning(int timeoutMs) const;

    // Hands-over from a second start, to the instance that holds the name.
    bool sendActivate() const;
    bool sendOpenUrls(const QStringList &urls) const;
    bool sendOpenFiles(const QStringList &paths) const;
    // Asks the running instance to come forward and listen (the desktop action's request).
    bool sendAskByVoice() const;
    // Waits for the running instance's reply text (empty optional: no instance, or it failed).
    std::optional<QString> sendAsk(const QString &text, int timeoutMs) const;

    // Opens quick ask in the running instance with a selection; the error text of the instance
    // (blank text, no instance) when it refused or could not be reached.
    std::optional<QString> sendQuickAsk(const QString &text, const QString &appName) const;
    // The most text a quick-ask request carries; the rest is cut off.
    static constexpr qsizetype QuickAskLimitBytes = 1 << 20;
    // Trimmed, at most the limit; empty when nothing is left to send.
    static QString quickAskText(const QString &text);

    // Set by the application; called on the main thread for every ask that arrives.
    void setAskHandler(std::function<void(const QString &text, AskReply reply)> handler);

signals:
    void activateRequested();
    void urlsOpened(const QStringList &urls);
    void filesOpened(const QStringList &paths);
    void voiceRequested();
    // Quick ask with text from outside (blank text never arrives); the name may be empty.
    void quickAskRequested(const QString &text, const QString &appName);

private:
    friend class InstanceBusObject;
    void handleAsk(const QString &text, AskReply reply);
    void stopAnswering();

    QString m_service;
    QString m_error;
    bool m_primary = false;
    std::function<void(const QString &, AskReply)> m_askHandler;
    std::unique_ptr<QThread> m_answering;
    std::unique_ptr<QObject> m_object; // lives on m_answering
};
