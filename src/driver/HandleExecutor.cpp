/*
 * Keeps the tasks in one queue and drains it with one pool job at a time, which gives the serial
 * order. enqueue() starts that job only when draining was false; the job takes tasks until it
 * finds the queue empty, then clears the flag and wakes blockUntilIdle(). The queue state is held
 * by shared pointer, because the job may still be running a finished callback after the destructor
 * has returned.
 */
#include "HandleExecutor.h"

#include "ThreadPool.h"

#include <QThreadPool>

#include <stdexcept>

namespace {

// The executor whose sequence runs on this thread, if any.
thread_local const void *runningExecutor = nullptr;

} // namespace

struct HandleExecutor::Queue {
    std::mutex mutex;
    std::condition_variable idle;
    struct Task {
        std::function<void()> work;
        std::function<void()> finished;
    };
    std::deque<Task> tasks;
    bool draining = false; // a pool thread takes the tasks one after another

    bool isIdle() const { return !draining && tasks.empty(); }
};

HandleExecutor::HandleExecutor(libzorv_handle handle)
    : m_handle(handle), m_anchor(std::make_unique<QObject>()), m_queue(std::make_shared<Queue>())
{
}

HandleExecutor::~HandleExecutor()
{
    // Tasks made by post() reach the anchor through this object, so its members must outlast them.
    blockUntilIdle();
}

void HandleExecutor::enqueue(std::function<void()> task, std::function<void()> finished)
{
    bool start = false;
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->tasks.push_back({std::move(task), std::move(finished)});
        start = !m_queue->draining;
        m_queue->draining = true;
    }
    if (!start)
        return;
    // One drain at a time takes the tasks in the order they came: that is the serial order.
    std::shared_ptr<Queue> queue = m_queue;
    // Used only as an address to compare, never dereferenced.
    const void *self = this;
    handleThreadPool().start([queue, self] {
        for (;;) {
            Queue::Task next;
            {
                const std::lock_guard<std::mutex> lock(queue->mutex);
                // The queue cannot be empty here: a drain starts only after a push, and the loop
                // goes round only when a task was left.
                next = std::move(queue->tasks.front());
                queue->tasks.pop_front();
            }
            runningExecutor = self;
            next.work(); // never throws: run() and post() catch what the work throws
            runningExecutor = nullptr;
            bool last = false;
            {
                // The emptiness test and the clearing of draining share one lock; otherwise a task
                // pushed between them would start no drain and stay in the queue.
                const std::lock_guard<std::mutex> lock(queue->mutex);
                last = queue->tasks.empty();
                if (last) {
                    queue->draining = false;
                    queue->idle.notify_all();
                }
            }
            if (next.finished)
                next.finished();
            if (last)
                return;
        }
    });
}

void HandleExecutor::checkNotInside() const
{
    if (runningExecutor == this)
        throw std::logic_error("a driver call sequence waits for its own executor");
}

void HandleExecutor::waitUntilIdle()
{
    run([](libzorv_handle) {});
}

bool HandleExecutor::isBusy() const
{
    const std::lock_guard<std::mutex> lock(m_queue->mutex);
    return !m_queue->isIdle();
}

void HandleExecutor::blockUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_queue->mutex);
    m_queue->idle.wait(lock, [this] { return m_queue->isIdle(); });
}
