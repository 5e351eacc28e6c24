// The device parameters editor: the parameter tree, saving, and the export and import of files.
#pragma once

#include <zorv10/libzorv10.h>

#include <QDialog>
#include <memory>
#include <string>

class CsvStringData;
class ParamsModel;
struct DeviceIdentity;
class ParamsModelItem;
class QFile;

namespace Json {
class Value;
}

namespace Ui {
class ZorvParamsDialog;
}

class ZorvParamsDialog : public QDialog
{
    Q_OBJECT

public:
    // handle: a connection already open, kept open by the caller while the dialog lives.
    explicit ZorvParamsDialog(libzorv_handle handle, QWidget *parent = nullptr);
    ~ZorvParamsDialog() override;

private slots:
    void on_pbtnApply_clicked();
    void on_pbtnClose_clicked();
    void on_pbtnImport_clicked();
    void on_actionExportJson_triggered();
    void on_actionExportCsv_triggered();

private:
    void setupExportMenu();
    void setupTree();
    void offerExportOfLocalSettings(const QList<ParamsModelItem *> &localParameters);
    bool openExportFile(QFile *file, const QString &proposedName, const QString &filter);
    std::string readJsonExport(const DeviceIdentity &device);
    CsvStringData readCsvExport();
    void finishExport(QFile *file, bool written);
    bool confirmOtherModel(int deviceModel, int fileModel);
    void importWithProgress(const Json::Value &root);

    std::unique_ptr<Ui::ZorvParamsDialog> ui;
    libzorv_handle m_handle;
    ParamsModel *m_model = nullptr;
};
