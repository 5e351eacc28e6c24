// The driver properties dialog: the connection settings of the host's driver handle.
#pragma once

#include "BusyIndicator.h"
#include "DeviceSession.h"
#include "DialogState.h"
#include "HeldSettings.h"
#include "ListLoading.h"
#include "LoadingNotice.h"
#include "PressQueue.h"
#include "WayOut.h"
#include "platform/QtCompat.h"

#include "driver/HandleExecutor.h"
#include "driver/Settings.h"

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>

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
    // Shows the dialog at once; the settings and the choice lists are read on the executor
    // meanwhile and shown from the event loop. Every use of the handle goes through executor,
    // which must outlive the dialog (what the dialog hands it on its way out still runs).
    explicit ZorvSettingsDialog(HandleExecutor &executor, QWidget *parent = nullptr);
    ~ZorvSettingsDialog() override;

    // Left without ОК while the driver core refused, on both tries, the settings it held at
    // opening: the handle's settings are not what the host had.
    bool settingsNotPutBack() const { return m_state.putBack() == DialogState::PutBack::GivenUp; }

signals:
    // The lists could not be had (the driver's text, or the user stopped the load).
    void listsUnavailable(QString e);
    void mappingLoaded(Settings s, QString os, QString models, QString ports, QString comFiles, QString usbs,
                       QString baudRates, QString ofds, QString reboot, QString receiptItems, QString timeZones);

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
    // Asks what to do about the server the lists did not come from.
    void onListsUnavailable(const QString &e);
    void on_leRemoteAddr_editingFinished();
    void on_cbAutoTimeSync_toggled(bool checked);
    void onMappingLoaded(const Settings &s, const QString &os, const QString &models, const QString &ports,
                         const QString &comFiles, const QString &usbs, const QString &baudRates, const QString &ofds,
                         const QString &reboot, const QString &receiptItems, const QString &timeZones);
    void onSerialDeviceWatcherChanged();

public slots:
    // Every way out without ОК ("Отмена", Escape, the window's close) ends here: it waits for
    // the handle, then undoes what the dialog wrote since opening (WayOut).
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
    // What the form shows, as a press compares it with what it showed when an earlier press of
    // the same button began.
    QString formNow() const;
    // Writes settings the user did not confirm; false, with the reason shown, when the write is
    // refused before it is made. Throws what the driver core refused.
    bool writeUnconfirmed(const Json::Value &settings);
    // Before a session writes the form: false, with the reason shown, when it must not.
    bool mayWrite();

    // Loading of the settings and the choice lists.
    void onOpeningRead(const Opening &opening);
    void loadMappings(const Json::Value &settings);
    // The loading notice's "Отмена", Escape or close.
    void stopLoading();
    void endLoad();
    void onListsRead(const Outcome<ChoiceTexts> &outcome);
    void showLists(const QString &os, const QString &models, const QString &ports, const QString &comFiles,
                   const QString &usbs, const QString &baudRates, const QString &ofds, const QString &reboot,
                   const QString &receiptItems, const QString &timeZones);
    static void fillList(QComboBox *combo, const QString &list);
    void refreshSerialPorts();
    void onSerialPortsRead(const Outcome<QString> &outcome);
    // Until the lists are first shown a device change has nothing to refresh.
    void watchSerialDevices();

    // Item selection: the item carrying key becomes current; without one an editable combo
    // shows the key as its text and any other keeps its current item.
    static void selectItem(QComboBox *combo, const QString &key);
    // A value read from the settings: as selectItem, but a list that does not hold it gets it
    // as an item of its own, so that the form shows what ОК writes.
    static void showItem(QComboBox *combo, const QString &key);
    // As selectItem, but no value in a list that takes no typed text and lacks it is no item.
    static void selectShown(QComboBox *combo, const QString &key);
    // Gives a list that takes no typed text the key as an item of its own, where it lacks it.
    static void addMissingItem(QComboBox *combo, const QString &key);
    // A value the search found: shown as a value read is; an empty one leaves the combo as it is.
    static void takeItem(QComboBox *combo, const QString &key);
    // The fields of keys are written as the form shows them now, until the user changes them.
    void takeAsShown(const QStringList &keys);
    // The USB row shows unless the USB list holds exactly one item.
    void showUsbRow();
    // The result line clears when the user changes the model or the channel.
    void watchChannelFields();
    void onChannelFieldChanged();
    // The current item's key as a number, 0 for no item or a key that is not a number.
    static int currentKeyNumber(const QComboBox *combo);
    QString collectedComFile() const;
    // Puts the device the search found into the form; nothing is written.
    void takeSearchResult(const QMap<QString, QString> &found);

    // Hands the press of a button to the press queue; it acts unless a way out has begun.
    void press(const QString &button, void (ZorvSettingsDialog::*action)());
    // What the presses do once the handle is free, a way out not begun (press() sees to both).
    void applyAndAccept();
    void checkConnection();
    void openParameters();
    void changeServer();
    // The search window on the channels read for it first.
    void openSearch();
    // About, with the driver core's version read off the GUI thread.
    void showAbout();

    // Runs a device session on the executor, the dialog busy meanwhile.
    template <typename Work> auto whileBusy(const QString &step, Work work) -> decltype(work());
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
    HandleExecutor &m_executor;
    DialogState m_state; // first: the members below are handed it
    HeldSettings m_held;
    ListLoading m_loading;
    DeviceSession m_session;
    PressQueue m_presses;
    LoadingNotice m_loadingNotice;
    WayOut m_wayOut;
    std::unique_ptr<BusyIndicator> m_busy; // made with the form it shows in
    // The settings the form was last shown from, and what the form gave right after showing
    // them: a field that still gives that was not changed, and its value as read is kept.
    Json::Value m_shownJson;
    Settings m_shownSettings;
    Json::Value m_loadingJson; // the settings of the load last started
    // While the dialog itself puts values into the form: no change then is the user's.
    int m_fillingForm = 0;
    struct FormFilling {
        explicit FormFilling(ZorvSettingsDialog &dialog) : filling(dialog.m_fillingForm) { ++filling; }
        ~FormFilling() { --filling; }
        FormFilling(const FormFilling &) = delete;
        FormFilling &operator=(const FormFilling &) = delete;
        int &filling;
    };
    QString m_loadingServerAddr; // the server of the load last started
    QVariant m_rememberedSerialPort;
    platform::SerialDeviceWatcher *m_serialDeviceWatcher = nullptr; // made once lists are shown
};

template <typename Work> auto ZorvSettingsDialog::whileBusy(const QString &step, Work work) -> decltype(work())
{
    m_busy->start(step);
    struct Idle {
        BusyIndicator &busy;
        ~Idle() { busy.stop(); }
    } idle{*m_busy};
    return work();
}
