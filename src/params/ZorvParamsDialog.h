// The device parameters editor: the parameter tree, saving, and the export and import of files.
#pragma once

#include "driver/HandleExecutor.h"
#include "params/DeviceIdentity.h"

#include <zorv10/libzorv10.h>

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QtContainerFwd>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class ExportFile;
class ParamsModel;
class LeaveQuestion;
class QLabel;
class ParamsModelItem;
class ProgressGuard;
struct ImportChange;
struct ParamsFile;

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
    // Escape and the window's close button ask before unsaved changes are dropped; reject()
    // itself (the "Выйти без сохранения" button, a caller) leaves without asking.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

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
    void onMappingRead(std::unique_ptr<ParamsModelItem> root, const QString &incomplete, const QString &failure);
    // incomplete: what the line above the tree says of a mapping read in part; empty when whole.
    void showTree(std::unique_ptr<ParamsModelItem> root, const QString &incomplete);
    void showMappingFailure(const QString &failure);
    void readFirstScreen();
    bool waitForTree();
    void enableDriverWork(bool enabled);
    // False while the question about unsaved changes waits for its answer.
    bool mayLeave();
    void saveChanges();
    void showFailure(const QString &title, const std::exception &e);
    void offerExportOfLocalSettings(const QList<ParamsModelItem *> &localParameters);
    // An export's bytes and the parameters whose values it lacks.
    struct ExportText {
        QByteArray bytes;
        QList<const ParamsModelItem *> unread;
    };
    void exportInto(const QString &proposedName, const QString &filter, const QString &whereUnread,
                    const std::function<ExportText(const ParamsModel *)> &makeText);
    // Runs walk, which reads the whole tree and makes no widget, on the library's pool while the
    // window paints; the tree takes no edit and starts no read meanwhile. False when the window
    // closed meanwhile.
    bool walkTreeOffGuiThread(const std::function<void()> &walk);
    DeviceIdentity queryDevice(IdentityParts parts);
    bool readAllParameters(const QString &title);
    QString askExportPath(const QString &proposedName, const QString &filter);
    std::shared_ptr<ExportFile> openExportFile(const QString &path);
    void finishExport(const std::shared_ptr<ExportFile> &file, const ExportText &text, const QString &whereUnread);
    void showExportFailure(const std::exception &e);
    bool readImportFile(const QString &path, ParamsFile *paramsFile);
    bool confirmOtherModel(unsigned deviceModel, unsigned fileModel);
    void showImportFailure(const std::exception &e);
    void importValues(const ParamsFile &paramsFile);
    static QString importedText(int count);
    QString undescribedNote() const;
    // False when the window closed before every warning was answered.
    bool confirmWarnedChanges(QVector<ImportChange> *changes);

    std::unique_ptr<Ui::ZorvParamsDialog> ui;
    // Every driver call of the dialog and its model is a sequence of it.
    HandleExecutor &m_executor;
    ParamsModel *m_model = nullptr;
    // In the tree's place until the mapping has come: that it loads, or why it did not.
    QLabel *m_mappingNotice = nullptr;
    MappingState m_mappingState = MappingState::Loading;
    // The tree holds only what was read of a mapping that broke off.
    bool m_mappingIncomplete = false;
    bool m_waitingForTree = false;
    // Finished (accepted or rejected): work under way stops at its next step, and says nothing.
    bool m_closed = false;
    std::unique_ptr<ProgressGuard> m_readProgress;
    LeaveQuestion *m_leaveQuestion = nullptr;
};
