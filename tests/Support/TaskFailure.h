#pragma once

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// How long a test waits for one task. QCoro's waitFor waits for ever on a task that throws or
// never ends, and a test that hangs holds up every run after it.
inline constexpr int kTaskBoundMs = 60'000;

namespace TaskFailureDetail {

template <typename T>
struct Outcome
{
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};

template <>
struct Outcome<void>
{
    bool done = false;
    std::exception_ptr error;
};

struct StillRunning : std::runtime_error
{
    StillRunning() : std::runtime_error("the task was still running when the test stopped waiting") {}
};

// Shared with the coroutine: one still running when the wait ends writes into it later, not into
// a frame gone by then.
template <typename T>
std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task, int ms)
{
    auto out = std::make_shared<Outcome<T>>();
    auto loop = std::make_shared<QEventLoop>();
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> o, std::weak_ptr<QEventLoop> l) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                o->value.emplace(co_await std::move(t));
        } catch (...) {
            o->error = std::current_exception();
        }
        o->done = true;
        if (const auto running = l.lock())
            running->quit();
    }(std::move(task), out, loop);
    if (!out->done) {
        QTimer::singleShot(ms, loop.get(), &QEventLoop::quit);
        loop->exec();
    }
    if (!out->done) {
        ADD_FAILURE() << "a task did not end within " << ms << " ms";
        out->error = std::make_exception_ptr(StillRunning());
    }
    return out;
}

} // namespace TaskFailureDetail

// Runs a task to its end; what it threw, or null. One still running after `ms` fails the test.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task, int ms = kTaskBoundMs)
{
    return TaskFailureDetail::run(std::move(task), ms)->error;
}

// Runs a task to its end and gives what it returned, or throws what it threw (which fails the
// test); one still running after `ms` fails it too.
template <typename T>
T finish(QCoro::Task<T> task, int ms = kTaskBoundMs)
{
    const auto out = TaskFailureDetail::run(std::move(task), ms);
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}
