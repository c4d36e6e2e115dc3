#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Carries requests that arrive from outside the windows (the ask command, opened links)
// to the screens that take them. It only stores and announces; the screens act.
class AppRouter : public QObject
{
    Q_OBJECT

public:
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

    static AppRouter &shared();

    const std::optional<Pending> &pending() const { return m_pending; }
    // Stores the value; announces only a real change.
    void setPending(std::optional<Pending> value);
    // Hands the pending request over and empties the field.
    std::optional<Pending> takePending();

signals:
    void pendingChanged();

private:
    std::optional<Pending> m_pending;
};
