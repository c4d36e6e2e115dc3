#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

// The error with which cancelled work ends; callers stop quietly and never show it.
class CancelledError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

namespace detail {
class CancelState : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
signals:
    void cancelRequested();
};
} // namespace detail

// A shared flag that the owner of some work sets to stop it; copies share the flag.
class CancelToken
{
public:
    CancelToken();

    bool isCancelled() const { return d->cancelled; }
    void cancel() const;
    // Throws CancelledError once cancelled: checked before each step that has an effect.
    void throwIfCancelled() const;
    // Runs `action` on the context's thread when the token is cancelled (at once if it already is).
    QMetaObject::Connection onCancel(QObject *context, std::function<void()> action) const;

private:
    std::shared_ptr<detail::CancelState> d;
};
