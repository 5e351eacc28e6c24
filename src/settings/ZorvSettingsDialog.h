// The driver properties dialog: the connection settings of the host's driver handle.
#pragma once

#include "driver/Settings.h"

#include <zorv10/libzorv10.h>

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>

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
    // Shows the dialog at once; the settings and the choice lists load from the event loop.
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

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void fitToScreen();

    // Binding between a record and the form.
    void showSettings(const Settings &s);
    Settings collectSettings() const;
    // What the handlers write: the form once it shows the handle's settings, until then the
    // settings read at opening (an empty form would otherwise overwrite them all).
    Settings formSettings() const;

    // Loading of the settings and the choice lists.
    void loadMappings(const Settings &s);
    void fetchMappings(const Settings &s);
    static void fillList(QComboBox *combo, const QString &list);
    void refreshSerialPorts();

    // Item selection: the item carrying key becomes current; without one an editable combo
    // shows the key as its text and any other keeps its current item.
    static void selectItem(QComboBox *combo, const QString &key);
    // The current item's key as a number, 0 for no item or a key that is not a number.
    static int currentKeyNumber(const QComboBox *combo);
    QString collectedComFile() const;
    // Puts the device the search found into the form; nothing is written.
    void takeSearchResult(const QMap<QString, QString> &found);

    // The device query shared by the connection check and the parameters button: state and
    // identity (query kind 0) of the device on the open connection.
    void queryDeviceState();
    int foundModel() const;
    bool deviceBlocked() const;
    // The model chosen in the form is neither exempt nor the one found.
    bool chosenModelDiffersFrom(int found) const;

    void showFailure(const std::exception &e);
    void updateRemoteNotice(const QString &address);
    void setDocumentsJournalEnabled(bool enabled);
    void setTimeSyncEnabled(bool enabled);

    std::unique_ptr<Ui::ZorvSettingsDialog> ui;
    libzorv_handle m_handle;
    Settings m_loadedSettings;
    bool m_listsLoaded = false;
    int m_loadsPending = 0;
    QString m_loadingServerAddr; // the server of the load last started
    QMessageBox *m_waitBox = nullptr;
    QVariant m_rememberedSerialPort;
    platform::SerialDeviceWatcher *m_serialDeviceWatcher = nullptr;
};
