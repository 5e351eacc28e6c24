#include "ZorvParamsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include "driver/DriverCalls.h"
#include "driver/DriverException.h"
#include "driver/OffThread.h"
#include "params/DeviceIdentity.h"
#include "params/LeaveQuestion.h"
#include "params/MappingNotice.h"
#include "params/MappingReader.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsMessages.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ParamsTreeView.h"
#include "params/ParamsWriting.h"
#include "params/ProgressGuard.h"
#include "params/ShownText.h"
#include "params/ZorvParamsModelDelegate.h"
#include "platform/BusyCursor.h"
#include "platform/WindowPlacement.h"
#include "platform/KeyboardUse.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

ZorvParamsDialog::ZorvParamsDialog(HandleExecutor &executor, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ZorvParamsDialog>())
    , m_executor(executor)
{
    ui->setupUi(this);
    setupExportMenu();
    m_model = new ParamsModel(m_executor, this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setupTree();
    setupMappingNotice();
    ParamsTreeView::restoreLayout(this);
    keyboard::openEditorOnEnter(ui->treeParams);
    platform::keepWithinScreen(this);
    startMappingRead();
}

ZorvParamsDialog::~ZorvParamsDialog()
{
    ui->treeParams->rememberLayout(this, m_mappingState == MappingState::Shown);
    // The host's cursor is given back whatever way the dialog goes.
    if (m_model->isBusy())
        QApplication::restoreOverrideCursor();
    // A progress window left by reads cut short goes before the form it watches.
    m_readProgress.reset();
}

void ZorvParamsDialog::forgetRememberedLayout()
{
    ParamsTreeView::forgetRememberedLayout();
}

void ZorvParamsDialog::setupExportMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(ui->actionExportJson);
    menu->addAction(ui->actionExportCsv);
    ui->pbtnExport->setMenu(menu);
}

void ZorvParamsDialog::setupTree()
{
    ui->treeParams->setModel(m_model);
    ui->treeParams->setItemDelegate(new ZorvParamsModelDelegate(this));
    // Editing starts at the user's word only (the form's edit triggers, and F2 or Enter below):
    // a row that becomes current opens no editor, so arrows never step a value.
    // Values are read on the executor as rows are shown; the window keeps painting.
    connect(m_model, &ParamsModel::busyChanged, this, &ZorvParamsDialog::onModelBusyChanged);
    connect(m_model, &ParamsModel::readProgress, this, &ZorvParamsDialog::onModelReadProgress);
    connect(m_model, &ParamsModel::readsFailed, this, &ZorvParamsDialog::onModelReadsFailed);
    // A closed window waits for the read in flight only, not for the rows it no longer shows.
    connect(this, &QDialog::finished, m_model, &ParamsModel::dropPendingReads);
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
    connect(ui->treeParams, &QTreeView::expanded, m_model, &ParamsModel::resumeReads);
    m_leaveQuestion = new LeaveQuestion(this, ui->treeParams, [this] { return m_model->unsavedCount(); });
}

void ZorvParamsDialog::setupMappingNotice()
{
    m_mappingNotice = new QLabel(tr("Загрузка описания параметров..."), this);
    m_mappingNotice->setObjectName(QStringLiteral("lblMappingState"));
    m_mappingNotice->setAlignment(Qt::AlignCenter);
    m_mappingNotice->setWordWrap(true);
    // A driver's text is shown as it is, never as markup.
    m_mappingNotice->setTextFormat(Qt::PlainText);
    m_mappingNotice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // In the tree's cell, the tree hidden until it has something to show.
    const int row = ui->gridLayout->indexOf(ui->treeParams);
    int gridRow = 0, gridColumn = 0, rowSpan = 1, columnSpan = 1;
    ui->gridLayout->getItemPosition(row, &gridRow, &gridColumn, &rowSpan, &columnSpan);
    ui->gridLayout->addWidget(m_mappingNotice, gridRow, gridColumn, rowSpan, columnSpan);
    ui->treeParams->hide();
    // lblMappingPartial, above the tree, stays hidden unless the tree holds only part of the mapping.
}

// The dialog shows at once; the mapping, which a driver core may take seconds to make, is read
// and parsed on the executor, and the tree fills in when it comes.
struct ZorvParamsDialog::MappingRead {
    std::unique_ptr<ParamsModelItem> root;
    QString incomplete;
};

void ZorvParamsDialog::startMappingRead()
{
    m_executor.post(
        this,
        [](libzorv_handle handle) {
            auto read = std::make_shared<MappingRead>();
            MappingStop stop;
            read->root = ParamsModel::buildTree(readParametersMappingText(handle), &stop);
            read->incomplete = incompleteMappingNotice(stop, *read->root);
            return read;
        },
        [this](const Outcome<std::shared_ptr<MappingRead>> &outcome) {
            if (outcome.failure || !outcome.value)
                onMappingRead(nullptr, QString(), failureText(outcome.failure));
            else
                onMappingRead(std::move(outcome.value->root), outcome.value->incomplete, QString());
        });
}

void ZorvParamsDialog::onMappingRead(std::unique_ptr<ParamsModelItem> root, const QString &incomplete,
                                     const QString &failure)
{
    try {
        if (root && failure.isEmpty())
            showTree(std::move(root), incomplete);
        else
            showMappingFailure(failure);
    } catch (const std::exception &e) {
        showMappingFailure(QString::fromUtf8(e.what()));
    }
}

void ZorvParamsDialog::showTree(std::unique_ptr<ParamsModelItem> root, const QString &incomplete)
{
    m_model->setTree(std::move(root));
    m_mappingState = MappingState::Shown;
    m_mappingIncomplete = !incomplete.isEmpty();
    ui->lblMappingPartial->setText(incomplete);
    ui->lblMappingPartial->setVisible(m_mappingIncomplete);
    ui->treeParams->treeArrived(ui->leFilter->text());
    m_mappingNotice->hide();
    const bool noticeHadFocus = m_mappingNotice->hasFocus();
    ui->treeParams->show();
    if (noticeHadFocus)
        ui->treeParams->setFocus();
    readFirstScreen();
}

// The values of the rows the tree is about to paint go out now, and are read while it paints
// its names, not after. The rows the layout measured for the scroll bar (the last screen) are
// not among them: they are read when they are seen, as any other row.
void ZorvParamsDialog::readFirstScreen()
{
    QTreeView *view = ui->treeParams;
    if (!view->isVisible())
        return;
    ui->gridLayout->activate();
    QModelIndex row = view->indexAt(QPoint(1, 1));
    m_model->dropPendingReads();
    // Ends with the row that reaches the bottom: the one below it is not measured, which would
    // ask for its value too.
    const int bottom = view->viewport()->height() - 1;
    for (; row.isValid(); row = view->indexBelow(row)) {
        row.siblingAtColumn(1).data();
        if (view->visualRect(row).bottom() >= bottom)
            break;
    }
    m_model->startPendingReads();
}

// Nothing to edit, export or import: the reason stays where the tree would be.
void ZorvParamsDialog::showMappingFailure(const QString &failure)
{
    m_mappingState = MappingState::Failed;
    m_mappingNotice->setText(tr("Не удалось прочитать описание параметров: %1").arg(failure));
    enableDriverWork(false);
    ui->leFilter->setEnabled(false);
}

// A press that comes while the mapping loads waits for it (busy cursor, the window painting), and
// for the reads of the first screen that the tree starts as it comes, then acts on the tree; a
// second press meanwhile is ignored. False when there is no tree.
bool ZorvParamsDialog::waitForTree()
{
    if (m_mappingState == MappingState::Loading || m_model->isBusy()) {
        if (m_waitingForTree)
            return false;
        m_waitingForTree = true;
        {
            const platform::BusyCursor busy(Qt::WaitCursor);
            // A batch of reads may start the next one as it ends; a model busy with the handle
            // idle is held by work of the caller's own, which this cannot wait for.
            do
                m_executor.waitUntilIdle();
            while (m_model->isBusy() && m_executor.isBusy() && !m_closed);
        }
        m_waitingForTree = false;
        // A window closed meanwhile (Escape, "Закрыть") takes no press: nothing is saved.
        if (m_closed || !isVisible())
            return false;
    }
    return m_mappingState == MappingState::Shown;
}

void ZorvParamsDialog::enableDriverWork(bool enabled)
{
    for (QWidget *button : {static_cast<QWidget *>(ui->pbtnApply), static_cast<QWidget *>(ui->pbtnExport),
                            static_cast<QWidget *>(ui->pbtnImport)})
        button->setEnabled(enabled);
    ui->actionExportJson->setEnabled(enabled);
    ui->actionExportCsv->setEnabled(enabled);
}

void ZorvParamsDialog::on_pbtnApply_clicked()
{
    if (!waitForTree())
        return;
    try {
        saveChanges();
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка сохранения параметров"), e);
    }
}

void ZorvParamsDialog::saveChanges()
{
    // Reads in flight hold the handle; the button is disabled meanwhile.
    if (m_model->isBusy())
        return;
    WriteResult result;
    {
        const ParamsModel::DriverWork work(m_model);
        // No edit may slip in between the writes.
        ui->treeParams->setEnabled(false);
        ProgressGuard progress(this, tr("Сохранение параметров"), tr("Записано параметров: %1 из %2"));
        const StepReport report = progress.report();
        // A window left meanwhile writes nothing more and commits nothing.
        connect(this, &QDialog::finished, &progress, [report] { report.cancel(); });
        result = writeChangedParameters(m_model, m_executor, report);
        ui->treeParams->setEnabled(true);
    }
    if (!result.committed || m_closed)
        return;
    if (!result.localParameters.isEmpty())
        offerExportOfLocalSettings(result.localParameters);
    accept();
}

void ZorvParamsDialog::on_pbtnClose_clicked()
{
    reject();
}

void ZorvParamsDialog::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (mayLeave())
        reject();
}

void ZorvParamsDialog::closeEvent(QCloseEvent *event)
{
    if (!isVisible() || mayLeave())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool ZorvParamsDialog::mayLeave()
{
    try {
        return m_leaveQuestion->mayLeave();
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка"), e);
    }
    return false;
}

void ZorvParamsDialog::offerExportOfLocalSettings(const QList<ParamsModelItem *> &localParameters)
{
    QStringList lines;
    for (const ParamsModelItem *item : localParameters)
        lines << QStringLiteral("- %1 (%2)").arg(item->name(), QString::number(item->number()));
    const ListText list = listText(lines);
    QMessageBox box(QMessageBox::Warning, tr("Предупреждение"),
                    tr("Были изменены значения следующих настроек:\n%1\n\n"
                       "Эти настройки не записываются в ККТ, их хранит драйвер локально в домашнем каталоге "
                       "текущего пользователя\n\n"
                       "При подключении ККТ к другому рабочему месту рекомендуется выгрузить настройки в "
                       "CSV/JSON, а после загрузить их обратно на новом рабочем месте")
                        .arg(list.shown),
                    QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Discard);
    // The names come from the driver core; a long list must not make the box taller than the screen.
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(list.details);
    box.button(QMessageBox::Save)->setText(tr("Выгрузить JSON"));
    box.button(QMessageBox::SaveAll)->setText(tr("Выгрузить CSV"));
    box.button(QMessageBox::Discard)->setText(tr("Не выгружать"));
    // With no Escape button the user has to pick one of the three.
    const int answer = box.exec();
    if (m_closed)
        return;
    if (answer == QMessageBox::Save)
        ui->actionExportJson->trigger();
    else if (answer == QMessageBox::SaveAll)
        ui->actionExportCsv->trigger();
}

DeviceIdentity ZorvParamsDialog::queryDevice(IdentityParts parts)
{
    const ParamsModel::DriverWork work(m_model);
    return m_executor.run([parts](libzorv_handle handle) { return readDeviceIdentity(handle, parts); });
}

// Reads every value not read yet, which takes long on a slow device; the progress window goes
// before any message about the outcome. While the walk holds the handle, rows that come into
// view wait for it instead of starting a reading of their own. False when the user cancelled
// (or closed the window).
bool ZorvParamsDialog::readAllParameters(const QString &title)
{
    const ParamsModel::DriverWork work(m_model);
    ProgressGuard progress(this, title, tr("Прочитано параметров: %1 из %2"), ProgressGuard::kDefaultDelayMs,
                           ProgressGuard::Cancel::Offered);
    const StepReport report = progress.report();
    connect(this, &QDialog::finished, &progress, [report] { report.cancel(); });
    const bool complete = readUnreadParameters(m_model, m_executor, report);
    // The values read fill their cells.
    ui->treeParams->viewport()->update();
    return complete;
}

// A change the parameter warns about is asked as an edit asks it; "Нет" leaves the value. A list
// compares keys, as an edit does: two keys may share a description.
bool ZorvParamsDialog::confirmWarnedChanges(QVector<ImportChange> *changes)
{
    for (auto it = changes->begin(); it != changes->end();) {
        if (m_closed)
            return false;
        const ParamsModelItem *item = it->item;
        const bool asked = !item->onChangeWarning().isEmpty() && !item->isInitialValue(it->value, it->role);
        if (asked && showMessage(this, QMessageBox::Warning, tr("Предупреждение"), item->onChangeWarning(),
                                 QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
            it = changes->erase(it);
        else
            ++it;
    }
    return !m_closed;
}

void ZorvParamsDialog::showFailure(const QString &title, const std::exception &e)
{
    if (m_closed)
        return;
    showMessage(this, QMessageBox::Critical, title, QString::fromUtf8(e.what()));
}

// A busy handle takes no other driver work: the buttons that would start some wait.
void ZorvParamsDialog::onModelBusyChanged(bool busy)
{
    enableDriverWork(!busy && m_mappingState != MappingState::Failed);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        m_readProgress.reset();
        ui->treeParams->setEnabled(true);
    }
}

void ZorvParamsDialog::onModelReadProgress(int done, int total)
{
    try {
        if (!m_readProgress)
            m_readProgress = std::make_unique<ProgressGuard>(this, tr("Чтение параметров"),
                                                             tr("Прочитано параметров: %1 из %2"),
                                                             ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
        // Cancelled: the rows not read yet stay empty until a section is opened or filtered again.
        if (!m_readProgress->setProgress(done, total))
            m_model->holdReads();
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка чтения параметров"), e);
    }
}

void ZorvParamsDialog::onModelReadsFailed(const QStringList &lines)
{
    showListMessage(this, QMessageBox::Critical, tr("Ошибка чтения параметров"), tr("Не удалось прочитать параметры:"),
                    lines);
}

void ZorvParamsDialog::on_leFilter_textChanged(const QString &text)
{
    try {
        ui->treeParams->setFilter(text);
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка поиска параметра"), e);
    }
}
