#include "PressQueue.h"

#include "driver/HandleExecutor.h"
#include "platform/BusyCursor.h"

#include <algorithm>

PressQueue::PressQueue(HandleExecutor &executor, std::function<QString()> form)
    : m_executor(executor), m_form(std::move(form))
{
}

bool PressQueue::alreadyMade(const QString &button) const
{
    if (std::any_of(m_waiting.begin(), m_waiting.end(), [&button](const Press &p) { return p.button == button; }))
        return true;
    // Pressed again after the user changed what it works on: that is a new request.
    return m_acting == button && m_form() == m_actingForm;
}

void PressQueue::press(const QString &button, std::function<void()> action)
{
    if (alreadyMade(button))
        return;
    m_waiting.push_back({button, std::move(action)});
    // A press that comes while an earlier one waits or acts is taken up by that one's loop, so
    // that no action ever runs inside another.
    if (m_draining)
        return;
    m_draining = true;
    struct Drained {
        PressQueue *queue;
        ~Drained()
        {
            queue->m_draining = false;
            queue->m_acting.clear();
        }
    } drained{this};
    while (!m_waiting.empty()) {
        waitForHandle(m_executor);
        Press next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_acting = next.button;
        m_actingForm = m_form();
        next.action();
        m_acting.clear();
    }
}

void PressQueue::waitForHandle(HandleExecutor &executor)
{
    // What a sequence posts back may hand over another (a server's question answered starts a
    // load): the press acts once none is left.
    if (!executor.isBusy()) {
        executor.waitUntilIdle();
        if (!executor.isBusy())
            return;
    }
    const platform::BusyCursor busy;
    do {
        executor.waitUntilIdle();
    } while (executor.isBusy());
}
