// Runs a driver call sequence on the library's pool while the calling (GUI) thread waits in a
// local event loop: the window keeps painting, no core spins, and the caller sees the result or
// the exception as if the work had run in place.
#pragma once

#include "ThreadPool.h"

#include <QFuture>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// A future that the work standing for it finishes. It is tied to no task of a pool, so waiting
// for it never runs that task on the waiting thread, as waiting for a QtConcurrent future may.
class Completion
{
public:
    Completion();
    ~Completion();
    QFuture<void> future() const;
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Waits for work already started on a pool in an event loop that sleeps until an event comes;
// what the work posted before it ended has been handled when this returns.
void waitInEventLoop(const QFuture<void> &future);

// The work must not touch widgets; it may throw any std::exception, which is rethrown here.
template <typename Work>
auto runOffGuiThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    using Kept = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    Kept result{};
    std::exception_ptr failure;
    auto completion = std::make_shared<Completion>();
    // The task touches what it shares with this frame only before its finish, and this frame
    // lasts until that finish.
    libraryThreadPool().start([&, completion] {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                result = work();
        } catch (...) {
            failure = std::current_exception();
        }
        completion->finish();
    });
    waitInEventLoop(completion->future());
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>)
        return result;
}
