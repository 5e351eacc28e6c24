// Reading the nine choice lists of the properties form from the driver core, as one call
// sequence of the handle's executor that the user can stop between two calls.
#pragma once

#include "driver/HandleExecutor.h"
#include "driver/Settings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// The lists as the driver core gives them, and the system that serves the handle.
struct ChoiceTexts {
    QString os, models, ports, comFiles, usbs, baudRates, ofds, reboot, receiptItems, timeZones;
};

// What a load stopped by the user ends with.
class LoadingStopped : public std::runtime_error
{
public:
    LoadingStopped() : std::runtime_error("loading stopped") {}
};

// What the opening sequence read: the settings, and the lists unless a server serves the
// handle (its lists come with the notice of loading, once the window is up).
struct Opening {
    SettingsReading settings;
    bool remote = false;
    Outcome<ChoiceTexts> lists;
};

class ListLoading
{
public:
    explicit ListLoading(HandleExecutor &executor);
    ~ListLoading();
    ListLoading(const ListLoading &) = delete;
    ListLoading &operator=(const ListLoading &) = delete;

    using Done = std::function<void(const Outcome<ChoiceTexts> &)>;
    // Hands the load to the executor; done runs on receiver's thread once it has ended, with
    // the lists, the driver's failure, or LoadingStopped.
    void start(QObject *receiver, Done done);
    // The settings, then (from a local driver core) the lists, in one sequence handed over at
    // once, so that a quick driver core has them in before the window first paints.
    void startOpening(QObject *receiver, std::function<void(const Opening &)> done);
    // The load under way asks for no further list; the call in flight ends as it would.
    void stop();
    // A load was handed over and its end not yet delivered.
    bool pending() const { return m_pending > 0; }

    // The serial port list alone (a device came or went).
    static QString readSerialPorts(libzorv_handle handle);

private:
    HandleExecutor &m_executor;
    std::shared_ptr<std::atomic_bool> m_stop;
    int m_pending = 0;
};
