#include "ListLoading.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"

namespace {

// One list after another, asking before each call whether the user has stopped the load.
ChoiceTexts readChoiceTexts(libzorv_handle handle, const std::atomic_bool &stop)
{
    const auto next = [&stop] {
        if (stop)
            throw LoadingStopped();
    };
    ChoiceTexts t;
    next();
    callChecked(handle, libzorv_get_remote_server_info);
    t.os = readParamString(handle, Param::ServerOs);
    const std::pair<QString *, QString> lists[] = {
        {&t.timeZones, Key::TimeZone}, {&t.receiptItems, Key::MergeReceiptItems}, {&t.reboot, Key::SilentReboot},
        {&t.ofds, Key::OfdChannel},    {&t.baudRates, Key::BaudRate},              {&t.usbs, Key::UsbDevicePath},
        {&t.comFiles, Key::ComFile},   {&t.ports, Key::Port},                      {&t.models, Key::Model}};
    for (const auto &list : lists) {
        next();
        *list.first = readMapping(handle, list.second);
    }
    return t;
}

} // namespace

ListLoading::ListLoading(HandleExecutor &executor) : m_executor(executor) {}

ListLoading::~ListLoading()
{
    // Nobody waits for what a load still under way would bring.
    stop();
}

void ListLoading::start(QObject *receiver, Done done)
{
    m_stop = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<const std::atomic_bool> stopFlag = m_stop;
    ++m_pending;
    m_executor.post(
        receiver, [stopFlag](libzorv_handle handle) { return readChoiceTexts(handle, *stopFlag); },
        [this, done = std::move(done)](const Outcome<ChoiceTexts> &outcome) {
            --m_pending;
            done(outcome);
        });
}

void ListLoading::startOpening(QObject *receiver, std::function<void(const Opening &)> done)
{
    m_stop = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<const std::atomic_bool> stopFlag = m_stop;
    ++m_pending;
    m_executor.post(
        receiver,
        [stopFlag](libzorv_handle handle) {
            Opening opening;
            opening.settings = readSettingsText(handle);
            opening.remote =
                opening.settings.ok() && !Settings(opening.settings.object).remoteServerAddr().isEmpty();
            if (opening.remote)
                return opening;
            try {
                opening.lists.value = readChoiceTexts(handle, *stopFlag);
            } catch (...) {
                opening.lists.failure = std::current_exception();
            }
            return opening;
        },
        [this, done = std::move(done)](const Outcome<Opening> &outcome) {
            --m_pending;
            Opening opening = outcome.value;
            // Settings never read are not to be written back as an empty text.
            if (outcome.failure)
                opening.settings.failure = failureText(outcome.failure);
            done(opening);
        });
}

void ListLoading::stop()
{
    if (m_stop)
        *m_stop = true;
}

QString ListLoading::readSerialPorts(libzorv_handle handle)
{
    return readMapping(handle, Key::ComFile);
}
