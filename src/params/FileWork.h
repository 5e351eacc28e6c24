// File work of a window (opening, reading, writing a file the user chose) run on the library's
// pool, never on the handle's executor: a file system that stalls (a network mount) holds
// neither the window nor the driver handle, and a close of the window ends the wait at once.
#pragma once

#include "driver/OffThread.h"

#include <QDialog>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace file_work_detail {
template <typename Result> struct State {
    Completion completion;
    Result result{};
    std::exception_ptr failure;
};
} // namespace file_work_detail

// Runs work() on the library's pool while the window's thread waits in a local event loop (the
// window paints and takes its close). The result, or what work() threw rethrown; nothing when
// the window was closed before or meanwhile: the work then ends on its own, unwaited for, and
// what it made is destroyed on the pool. The work must touch no widget and nothing of the
// caller's frame.
template <typename Work>
auto runFileWork(QDialog *window, Work work) -> std::optional<decltype(work())>
{
    using Result = decltype(work());
    static_assert(!std::is_void_v<Result>, "file work gives a result");
    if (!window->isVisible())
        return std::nullopt;
    auto state = std::make_shared<file_work_detail::State<Result>>();
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(state->completion.future());
    libraryThreadPool().start([state, work = std::move(work)]() mutable {
        try {
            state->result = work();
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->completion.finish();
    });
    loop.exec();
    if (!state->completion.future().isFinished() || !window->isVisible()) {
        // What the work made goes with the last of it, on the pool.
        std::shared_ptr<file_work_detail::State<Result>> left = std::move(state);
        libraryThreadPool().start([left = std::move(left)]() mutable { left.reset(); });
        return std::nullopt;
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    return std::move(state->result);
}

// A shared object that touches the file system as it goes (an export file not yet written):
// destroyed on the pool, wherever its last holder lets it go.
template <typename T> std::shared_ptr<T> destroyedOffGuiThread(std::unique_ptr<T> object)
{
    return std::shared_ptr<T>(object.release(), [](T *gone) { libraryThreadPool().start([gone] { delete gone; }); });
}
