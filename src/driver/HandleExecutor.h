// The one owner of the host's driver handle: the call sequences handed to it run strictly one
// after another off the calling thread, so no two calls ever meet on the handle (a driver core
// talks to one device over one port) and no driver call runs on the GUI thread.
#pragma once

#include "OffThread.h"

#include <zorv10/libzorv10.h>

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// What a sequence ended with: its value, or the exception it threw.
template <typename Result> struct Outcome {
    Result value{};
    std::exception_ptr failure;

    // The value, or the sequence's exception rethrown.
    Result get() const
    {
        if (failure)
            std::rethrow_exception(failure);
        return value;
    }
};

template <> struct Outcome<void> {
    std::exception_ptr failure;

    void get() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

class HandleExecutor
{
public:
    explicit HandleExecutor(libzorv_handle handle);
    // Blocks until every sequence handed over has ended: nothing may use the handle once its
    // owner is gone, and the host gets its handle back free.
    ~HandleExecutor();
    HandleExecutor(const HandleExecutor &) = delete;
    HandleExecutor &operator=(const HandleExecutor &) = delete;

    // Runs work(handle) after every sequence handed over before it, while the calling (GUI)
    // thread waits in a local event loop (the window paints, other events are handled); returns
    // its result or rethrows what it threw. What the earlier sequences posted back has been
    // handled when this returns. The work must not touch widgets. Throws std::logic_error when
    // called from inside a sequence of this executor, which could only deadlock.
    template <typename Work> auto run(Work work) -> std::invoke_result_t<Work, libzorv_handle>;

    // Hands work(handle) over and returns at once; once it has ended, done(outcome) runs on
    // receiver's thread, unless receiver is gone by then. The work must not touch widgets.
    template <typename Work, typename Done> void post(QObject *receiver, Work work, Done done);

    // Waits as run() does until every sequence handed over before has ended and what it posted
    // back has been handled: a press that comes while the handle is busy then acts on the form
    // as that work left it.
    void waitUntilIdle();

    // A sequence runs or waits to run.
    bool isBusy() const;

    // Blocks the calling thread until no sequence runs or waits (the entry point, before the
    // handle goes back to the host).
    void blockUntilIdle();

private:
    struct Queue;
    // finished runs once the task has ended and the queue has taken note of it, so that
    // isBusy() already says false to whoever finished wakes when nothing else waits.
    void enqueue(std::function<void()> task, std::function<void()> finished = {});
    void checkNotInside() const;
    libzorv_handle handle() const { return m_handle; }
    // Lives on the thread that made the executor; the results of post() are delivered there.
    QObject *anchor() const { return m_anchor.get(); }

    libzorv_handle m_handle;
    std::unique_ptr<QObject> m_anchor;
    std::shared_ptr<Queue> m_queue;
};

namespace handle_executor_detail {
// Runs the work into its outcome: nothing it throws leaves the pool thread.
template <typename Work, typename Result>
void runCatching(Work &work, libzorv_handle handle, Outcome<Result> &outcome)
{
    try {
        if constexpr (std::is_void_v<Result>)
            work(handle);
        else
            outcome.value = work(handle);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
}
} // namespace handle_executor_detail

template <typename Work> auto HandleExecutor::run(Work work) -> std::invoke_result_t<Work, libzorv_handle>
{
    using Result = std::invoke_result_t<Work, libzorv_handle>;
    checkNotInside();
    auto completion = std::make_shared<Completion>();
    auto outcome = std::make_shared<Outcome<Result>>();
    const libzorv_handle h = handle();
    enqueue([completion, outcome, h, work = std::move(work)]() mutable {
        handle_executor_detail::runCatching(work, h, *outcome);
    }, [completion] { completion->finish(); });
    waitInEventLoop(completion->future());
    return outcome->get();
}

template <typename Work, typename Done> void HandleExecutor::post(QObject *receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work, libzorv_handle>;
    const QPointer<QObject> target(receiver);
    const libzorv_handle h = handle();
    enqueue([this, target, h, work = std::move(work), done = std::move(done)]() mutable {
        auto outcome = std::make_shared<Outcome<Result>>();
        handle_executor_detail::runCatching(work, h, *outcome);
        // The receiver is asked for only on its own thread, where it cannot go away meanwhile.
        QMetaObject::invokeMethod(
            anchor(),
            [target, done = std::move(done), outcome]() mutable {
                if (!target)
                    return;
                // The handler says its own failures; whatever still leaves it must not reach
                // Qt's event loop, inside the host's process.
                try {
                    done(*outcome);
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    });
}
