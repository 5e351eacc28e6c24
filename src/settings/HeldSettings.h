// The settings the host's handle held when the properties dialog opened, the writes since, and
// putting them back. A device session writes the form itself, always after aboutToWrite() (the
// dialog's mayWrite()), so that a way out knows to put the opening settings back.
#pragma once

#include "driver/HandleExecutor.h"
#include "driver/Settings.h"

#include <QString>

class HeldSettings
{
public:
    explicit HeldSettings(HandleExecutor &executor);

    // The reading made at opening (on the executor, by the opening's sequence).
    void takeOpening(const SettingsReading &reading);
    bool openingRead() const { return m_openingRead; }
    // Settings written since opening (or since they were put back).
    bool written() const { return m_written; }

    // Confirmed: ОК, the one write allowed over settings that could not be read.
    enum class Write { Unconfirmed, Confirmed };
    // Before anything is written: remembers that the opening text must come back, and takes it
    // now if it could not be read at opening. False, with the reason in why, when nothing could
    // put back what the driver core holds and the write was not confirmed.
    bool aboutToWrite(Write write, QString *why);
    // aboutToWrite, then the write on the executor; throws what the driver core refused.
    bool write(const Json::Value &settings, Write write, QString *why);

    // Writes the opening text back when something was written; throws when it is refused.
    void putBack();
    // The same, handed over without waiting: nobody is left to be told how it went.
    void putBackLater();

private:
    HandleExecutor &m_executor;
    QString m_openingText; // exactly as read: what leaving without ОК writes back
    bool m_openingRead = false;
    bool m_written = false;
};
