// The driver properties dialog: the connection settings of the host's driver handle.
#pragma once

#include "driver/HandleExecutor.h"
#include "driver/OffThread.h"
#include "driver/Settings.h"
#include "platform/QtCompat.h"

#include <zorv10/libzorv10.h>

#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <mutex>

class QMessageBox;

namespace Ui {
class ZorvSettingsDialog;
}

namespace platform {
class SerialDeviceWatcher;
}

class ZorvSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the dialog at once; the settings and the choice lists are read on the library's pool
    // meanwhile and shown from the event loop.
    explicit ZorvSettingsDialog(libzorv_handle handle, QWidget *parent = nullptr);
    ~ZorvSettingsDialog() override;

signals:
    void getSettingsError(QString e);
    void mappingLoaded(Settings s, QString os, QString models, QString ports, QString coms, QString usbs,
                       QString brs, QString ofds, QString reboot, QString receiptItems, QString timeZones);

private slots:
    void on_pbtnCheckConnection_clicked();
    void on_pbtnOk_clicked();
    void on_pbtnCancel_clicked();
    void on_cmbPort_currentIndexChanged(int index);
    void on_pbtnEcrParams_clicked();
    void on_pbtnPortsWithDvcSearch_clicked();
    void on_btnScriptsPathOpenDialog_clicked();
    void on_cbUseDocumentsJournal_toggled(bool checked);
    void on_btnDocJournalPathOpenDialog_clicked();
    void on_cmbComFile_currentIndexChanged(int index);
    void on_pbtnAbout_clicked();
    void on_leRemoteAddr_textChanged(const QString &text);
    void onGetSettingsErrorEmmited(const QString &e);
    void on_leRemoteAddr_editingFinished();
    void afterWindowsShown();
    void on_cbAutoTimeSync_toggled(bool checked);
    void onMappingLoaded(const Settings &s, const QString &os, const QString &models, const QString &ports,
                         const QString &coms, const QString &usbs, const QString &brs, const QString &ofds,
                         const QString &reboot, const QString &receiptItems, const QString &timeZones);
    void onSerialDeviceWatcherChanged();

public slots:
    // Every way out without ОК ("Отмена", Escape, the window's close) ends here: what the dialog
    // wrote since opening is undone by writing back the opening text.
    void reject() override;

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, platform::NativeEventResult *result) override;

private:
    void fitToScreen();

    // Binding between a record and the form.
    void showSettings(const Settings &s);
    Settings collectSettings() const;
    // What the handlers write: the settings last shown with the fields the user changed since;
    // before the lists arrive (an empty form) just those settings.
    Json::Value collectedJson() const;
    Settings formSettings() const;
    // Writes settings to the handle, remembering that the opening text must come back unless
    // the dialog ends with ОК.
    // Confirmed: ОК, the one write allowed over settings that could not be read.
    enum class Write { Unconfirmed, Confirmed };
    // False, with the reason shown, when the write is refused before it is made.
    bool writeToHandle(const Json::Value &settings, Write write = Write::Unconfirmed);
    // Before anything is written: remembers that the opening text must come back, and takes
    // it now if it could not be read at opening.
    bool aboutToWrite(Write write = Write::Unconfirmed);

    // The choice lists as the driver core gives them.
    struct ChoiceTexts {
        QString os, models, ports, coms, usbs, brs, ofds, reboot, receiptItems, timeZones;
    };
    // Loading of the settings and the choice lists.
    void loadMappings(const Json::Value &settings);
    void fetchMappings(const Settings &s);
    ChoiceTexts readChoiceTexts() const; // throws; the caller holds the handle
    void emitMappingLoaded(const Settings &s, const ChoiceTexts &t);
    // Reads the settings and, from a local driver core, starts reading the lists on the pool
    // before the form is built, so that a quick driver core has them in before the window first
    // paints; the GUI thread never waits for them outside an event loop.
    void startOpeningRead();
    void readListsAtOpening();
    // Shows the lists the opening read, once (whichever of the task's notice and the first
    // event-loop turn comes first).
    void applyOpening();
    void showLists(const QString &os, const QString &models, const QString &ports, const QString &coms,
                   const QString &usbs, const QString &brs, const QString &ofds, const QString &reboot,
                   const QString &receiptItems, const QString &timeZones);
    static void fillList(QComboBox *combo, const QString &list);
    void refreshSerialPorts();
    // Until the lists are first shown a device change has nothing to refresh.
    void watchSerialDevices();

    // Item selection: the item carrying key becomes current; without one an editable combo
    // shows the key as its text and any other keeps its current item.
    static void selectItem(QComboBox *combo, const QString &key);
    // The current item's key as a number, 0 for no item or a key that is not a number.
    static int currentKeyNumber(const QComboBox *combo);
    QString collectedComFile() const;
    // Puts the device the search found into the form; nothing is written.
    void takeSearchResult(const QMap<QString, QString> &found);

    // Runs a driver call sequence on the library's pool, one sequence at a time on the handle,
    // while the GUI thread waits in an event loop; its failure is rethrown here.
    template <typename Work> auto onHandle(Work work) -> decltype(work());
    // Runs a sequence as onHandle does, the dialog busy meanwhile: busy cursor, the words of
    // the step in leResult, no button that would start another driver call, a progress window
    // once it takes long.
    template <typename Work> auto whileBusy(const QString &step, Work work) -> decltype(work());
    void setBusy(bool busy, const QString &step = QString());
    void showProgressWindow(const QString &step);
    // "Параметры ККТ" once the connection is open and the questions answered.
    void runParametersDialog();

    void showFailure(const std::exception &e);
    void showFailure(const QString &text);
    void updateRemoteNotice(const QString &address);
    // The question when the lists cannot be had from a server, and what its answer does.
    void askAboutServer(const QString &e);
    void setDocumentsJournalEnabled(bool enabled);
    void setTimeSyncEnabled(bool enabled);

    std::unique_ptr<Ui::ZorvSettingsDialog> ui;
    libzorv_handle m_handle;
    HandleExecutor m_executor;
    // The settings text exactly as read at opening, written back when leaving without ОК.
    QString m_openingText;
    bool m_openingRead = false;
    bool m_written = false; // settings written to the handle since opening (or since restoring)
    bool m_leaving = false;
    bool m_restoreRefused = false; // a way out already failed to write the opening settings back
    bool m_busy = false;
    int m_busyRound = 0;
    QString m_busyStep;
    // The settings the form was last shown from, and what the form gave right after showing
    // them: a field that still gives that was not changed, and its value as read is kept.
    Json::Value m_shownJson;
    Settings m_shownSettings;
    Json::Value m_loadingJson; // the settings of the load last started
    QPointer<QWidget> m_progress;
    QPointer<QWidget> m_busyFocus;
    QList<QWidget *> m_busyDisabled;
    std::mutex m_handleCalls; // held by a pool thread while it runs a sequence on the handle
    bool m_listsLoaded = false;
    int m_loadsPending = 0;
    bool m_refreshingPorts = false; // the serial port list is being read again
    QString m_loadingServerAddr; // the server of the load last started
    QMessageBox *m_waitBox = nullptr; // made when a server is first asked
    QString m_openingFailure; // why the settings could not be read at opening
    // The opening's lists: written by its task, read once it has posted its notice or ended.
    QFuture<void> m_opening;
    bool m_openingStarted = false; // not for a server
    ChoiceTexts m_openingLists;
    bool m_openingListsRead = false;
    QString m_openingListsFailure;
    bool m_openingApplied = false;
    QVariant m_rememberedSerialPort;
    platform::SerialDeviceWatcher *m_serialDeviceWatcher = nullptr; // made once lists are shown
};

template <typename Work> auto ZorvSettingsDialog::onHandle(Work work) -> decltype(work())
{
    std::mutex *calls = &m_handleCalls;
    return runOffGuiThread([calls, work] {
        const std::lock_guard<std::mutex> lock(*calls);
        return work();
    });
}

template <typename Work> auto ZorvSettingsDialog::whileBusy(const QString &step, Work work) -> decltype(work())
{
    setBusy(true, step);
    struct Idle {
        ZorvSettingsDialog *dialog;
        ~Idle() { dialog->setBusy(false); }
    } idle{this};
    return onHandle(std::move(work));
}
