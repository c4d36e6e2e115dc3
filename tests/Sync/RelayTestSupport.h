#pragma once

#include "CancelToken.h"
#include "RelayClient.h"
#include "RelayServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The head of what a relay on this machine answers to `request`, written as it stands: for what
// the client never sends. Read for at most five seconds; empty when nothing came.
inline QByteArray rawAnswerHead(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray answer;
    for (int i = 0; i < 50 && !answer.contains("\r\n\r\n"); ++i) {
        QCoreApplication::processEvents();
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
    }
    return answer;
}

// What a relay call ended with: a value, a relay error or a cancellation.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    std::optional<RelayError> error;
    bool cancelled = false;
};

template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, Outcome<T> *out)
{
    // Caught here: waitFor never returns from a task that throws.
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            out->value = std::move(value);
        }
    } catch (const RelayError &error) {
        out->error = error;
    } catch (const CancelledError &) {
        out->cancelled = true;
    }
}

template <typename T>
Outcome<T> finish(QCoro::Task<T> task)
{
    Outcome<T> out;
    QCoro::waitFor(collect(std::move(task), &out));
    return out;
}

inline QCoro::Task<void> finishVoid(QCoro::Task<void> task, bool *ok, std::optional<RelayError> *error)
{
    try {
        co_await std::move(task);
        *ok = true;
    } catch (const RelayError &e) {
        *error = e;
    } catch (const CancelledError &) {
    }
}

inline QCoro::Task<void> recordPause(std::vector<std::chrono::milliseconds> *pauses, std::chrono::milliseconds pause,
                                     CancelToken cancel)
{
    pauses->push_back(pause);
    cancel.throwIfCancelled();
    co_return;
}

// The database of a test relay: a private SQLite file, or the PostgreSQL database that
// ONDRAVA_RELAY_TEST_DATABASE names (CI runs the same tests over it).
inline QString relayTestDatabase(const QTemporaryDir &dir)
{
    const QString shared = qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE");
    return shared.isEmpty() ? dir.filePath(QStringLiteral("relay.sqlite")) : shared;
}

inline QString freshCircle()
{
    return QStringLiteral("c") + QUuid::createUuid().toString(QUuid::Id128);
}

// The relay error a call without a value ended with, if any.
inline std::optional<RelayError> failureOf(QCoro::Task<void> task)
{
    bool ok = false;
    std::optional<RelayError> error;
    QCoro::waitFor(finishVoid(std::move(task), &ok, &error));
    return error;
}
