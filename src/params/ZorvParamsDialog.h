// The device parameters editor: the parameter tree, saving, and the export and import of files.
#pragma once

#include "driver/HandleExecutor.h"

#include <zorv10/libzorv10.h>

#include <QDialog>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>

class ExportFile;
class ParamsModel;
class QLabel;
class ParamsModelItem;
class ProgressGuard;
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
    // executor: owns a handle whose connection is already open, kept open by the caller while
    // the dialog lives.
    explicit ZorvParamsDialog(HandleExecutor &executor, QWidget *parent = nullptr);
    ~ZorvParamsDialog() override;

    // The size and the expanded sections that the next dialog of this process opens with are
    // those this one was closed with; this forgets them (for a clean start, as in tests).
    static void forgetRememberedLayout();

protected:
    // Fits the name column whenever the tree's viewport changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pbtnApply_clicked();
    void on_pbtnClose_clicked();
    void on_pbtnImport_clicked();
    void on_actionExportJson_triggered();
    void on_actionExportCsv_triggered();
    void on_leFilter_textChanged(const QString &text);
    void onModelBusyChanged(bool busy);
    void onModelReadProgress(int done, int total);
    void onModelReadsFailed(const QStringList &lines);

private:
    enum class MappingState { Loading, Shown, Failed };
    struct MappingRead;

    void setupExportMenu();
    void setupTree();
    void setupMappingNotice();
    void startMappingRead();
    void onMappingRead(std::unique_ptr<ParamsModelItem> root, const QString &failure);
    void showTree(std::unique_ptr<ParamsModelItem> root);
    void showMappingFailure(const QString &failure);
    void readFirstScreen();
    bool waitForTree();
    void enableDriverWork(bool enabled);
    void saveChanges();
    void showFailure(const QString &title, const std::exception &e);
    void applyFilter(const QString &wanted);
    void fitNameColumn();
    int longestNameWidth() const;
    QList<QPair<const ParamsModelItem *, int>> longestNames() const;
    QSet<QString> expandedSections() const;
    void expandSections(const QSet<QString> &titles);
    void restoreLayout();
    void rememberLayout() const;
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
    // Every driver call of the dialog and its model is a sequence of it.
    HandleExecutor &m_executor;
    // The export, import and save walks' own calls, until they run as sequences of the
    // executor; nothing else of the dialog touches it. Known once the mapping has come, which
    // every walk waits for.
    libzorv_handle m_handle = nullptr;
    ParamsModel *m_model = nullptr;
    // In the tree's place until the mapping has come: that it loads, or why it did not.
    QLabel *m_mappingNotice = nullptr;
    MappingState m_mappingState = MappingState::Loading;
    bool m_waitingForTree = false;
    std::unique_ptr<ProgressGuard> m_readProgress;
    // The sections the user had expanded before a filter expanded the ones with matches.
    QSet<QString> m_expandedBeforeFilter;
    bool m_filtered = false;
    int m_longestNameWidth = -1;
};
