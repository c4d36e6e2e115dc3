#pragma once

#include <QCoro/QCoroTask>

#include <exception>

// Runs a task to its end; what it threw, or null. QCoro's waitFor never returns when the task
// throws, so the error is caught inside.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            *out = std::current_exception();
        }
    }(std::move(task), &error));
    return error;
}
