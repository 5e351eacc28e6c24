#include "HeldSettings.h"

#include <QCoreApplication>

HeldSettings::HeldSettings(HandleExecutor &executor) : m_executor(executor) {}

void HeldSettings::takeOpening(const SettingsReading &reading)
{
    m_openingRead = reading.ok();
    m_openingText = reading.text;
}

bool HeldSettings::aboutToWrite(Write write, QString *why)
{
    // Settings unreadable at opening may be readable now (a passing failure): what the driver
    // core holds before the first write is what leaving without ОК must give back.
    if (!m_openingRead && !m_written) {
        const SettingsReading reading = m_executor.run([](libzorv_handle h) { return readSettingsText(h); });
        if (reading.ok()) {
            takeOpening(reading);
        } else if (write != Write::Confirmed) {
            // Nothing could put them back: the form (the defaults) must not replace settings the
            // driver core holds unless the user says so with ОК.
            *why = QCoreApplication::translate("ZorvSettingsDialog",
                                               "%1. Показанные настройки записываются только кнопкой «ОК».")
                       .arg(reading.failure);
            return false;
        }
    }
    // Counted before the call: a refused write may still have changed something.
    m_written = true;
    return true;
}

bool HeldSettings::write(const Json::Value &settings, Write write, QString *why)
{
    if (!aboutToWrite(write, why))
        return false;
    m_executor.run([settings](libzorv_handle h) { writeSettings(h, settings); });
    return true;
}

void HeldSettings::putBack()
{
    if (!m_written || !m_openingRead)
        return;
    const QString text = m_openingText;
    m_executor.run([text](libzorv_handle h) { writeSettingsText(h, text); });
    m_written = false;
}

void HeldSettings::putBackLater()
{
    if (!m_written || !m_openingRead)
        return;
    const QString text = m_openingText;
    // Nobody is left to be told of a failure: the executor keeps it.
    m_executor.post(nullptr, [text](libzorv_handle h) { writeSettingsText(h, text); }, [](const Outcome<void> &) {});
    m_written = false;
}
