// The device parameters editor: the parameter tree, saving, and the export and import of files.
#pragma once

#include <zorv10/libzorv10.h>

#include <QDialog>
#include <exception>
#include <memory>

class ExportFile;
class ParamsModel;
class ParamsModelItem;
struct CsvExport;
struct DeviceIdentity;
struct ExportOutcome;
struct ImportChange;
struct ImportPlan;
struct JsonExport;
struct ParamsFile;
template <typename T>
class QVector;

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
    JsonExport readJsonExport(const DeviceIdentity &device);
    CsvExport readCsvExport();
    QString askExportPath(const QString &proposedName, const QString &filter);
    bool openExportFile(ExportFile *file);
    void finishExport(ExportFile *file, bool written, const ExportOutcome &outcome, const QString &whereUnread);
    void showExportFailure(const std::exception &e);
    bool readImportFile(const QString &path, ParamsFile *paramsFile);
    bool confirmOtherModel(unsigned deviceModel, unsigned fileModel);
    void importValues(const ParamsFile &paramsFile);
    ImportPlan readImportPlan(const ParamsFile &paramsFile);
    void confirmWarnedChanges(QVector<ImportChange> *changes);

    std::unique_ptr<Ui::ZorvParamsDialog> ui;
    libzorv_handle m_handle;
    ParamsModel *m_model = nullptr;
};
