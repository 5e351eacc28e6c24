// Runs a driver call sequence on the library's pool while the calling (GUI) thread waits in a
// local event loop: the window keeps painting, no core spins, and the caller sees the result or
// the exception as if the work had run in place.
#pragma once

#include "ThreadPool.h"

#include <QEventLoop>
#include <QFuture>
#include <QtConcurrent>

#include <exception>
#include <type_traits>
#include <utility>

// Waits for work already started on the pool in an event loop that sleeps until an event comes;
// what the work posted before it ended has been handled when this returns.
void waitInEventLoop(const QFuture<void> &future);

// The work must not touch widgets; it may throw any std::exception, which is rethrown here.
template <typename Work>
auto runOffGuiThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        const QFuture<void> future = QtConcurrent::run(&libraryThreadPool(), [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        waitInEventLoop(future);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        Result result{};
        const QFuture<void> future = QtConcurrent::run(&libraryThreadPool(), [&] {
            try {
                result = work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        waitInEventLoop(future);
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }
}
