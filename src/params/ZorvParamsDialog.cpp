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

namespace {

// What the dialog was closed with, for the next one of this process.
struct RememberedLayout {
    bool valid = false;
    QSize size;
    QSet<QString> expanded;
};

RememberedLayout &rememberedLayout()
{
    static RememberedLayout layout;
    return layout;
}

constexpr int kMinNameColumnWidth = 300;

} // namespace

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
    restoreLayout();
    keyboard::openEditorOnEnter(ui->treeParams);
    platform::keepWithinScreen(this);
    startMappingRead();
}

ZorvParamsDialog::~ZorvParamsDialog()
{
    rememberLayout();
    // The host's cursor is given back whatever way the dialog goes.
    if (m_model->isBusy())
        QApplication::restoreOverrideCursor();
    // A progress window left by reads cut short goes before the form it watches.
    m_readProgress.reset();
}

void ZorvParamsDialog::forgetRememberedLayout()
{
    rememberedLayout() = RememberedLayout();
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
    ui->treeParams->setColumnWidth(0, kMinNameColumnWidth);
    // Values are read on the executor as rows are shown; the window keeps painting.
    connect(m_model, &ParamsModel::busyChanged, this, &ZorvParamsDialog::onModelBusyChanged);
    connect(m_model, &ParamsModel::readProgress, this, &ZorvParamsDialog::onModelReadProgress);
    connect(m_model, &ParamsModel::readsFailed, this, &ZorvParamsDialog::onModelReadsFailed);
    // A closed window waits for the read in flight only, not for the rows it no longer shows.
    connect(this, &QDialog::finished, m_model, &ParamsModel::dropPendingReads);
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
    connect(ui->treeParams, &QTreeView::expanded, m_model, &ParamsModel::resumeReads);
    ui->treeParams->viewport()->installEventFilter(this);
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
    // While the tree waits for its layout, an expansion is only noted: the sections then open in
    // the one layout to come, not each with a layout of its own.
    const RememberedLayout &layout = rememberedLayout();
    if (layout.valid)
        expandSections(layout.expanded);
    m_longestNameWidth = -1;
    fitNameColumn();
    m_mappingNotice->hide();
    const bool noticeHadFocus = m_mappingNotice->hasFocus();
    ui->treeParams->show();
    if (noticeHadFocus)
        ui->treeParams->setFocus();
    // What was typed into the filter while the tree was loading applies to it now.
    if (!ui->leFilter->text().trimmed().isEmpty())
        applyFilter(ui->leFilter->text().trimmed());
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
        applyFilter(text.trimmed());
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка поиска параметра"), e);
    }
}

// Only the view is filtered: saving, export and import walk the whole model.
void ZorvParamsDialog::applyFilter(const QString &wanted)
{
    m_model->resumeReads();
    const bool wasFiltered = m_filtered;
    if (!wanted.isEmpty() && !wasFiltered)
        m_expandedBeforeFilter = expandedSections();
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    const ParamsModelItem *root = m_model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        const QModelIndex sectionIndex = m_model->index(s, 0);
        bool anyShown = false;
        for (int p = 0; p < section->childCount(); ++p) {
            const ParamsModelItem *item = section->child(p);
            const bool shown = wanted.isEmpty() || item->name().contains(wanted, Qt::CaseInsensitive)
                || (isNumber && item->number() == number);
            ui->treeParams->setRowHidden(p, sectionIndex, !shown);
            anyShown = anyShown || shown;
        }
        ui->treeParams->setRowHidden(s, QModelIndex(), !anyShown);
        if (!wanted.isEmpty())
            ui->treeParams->setExpanded(sectionIndex, anyShown);
    }
    m_filtered = !wanted.isEmpty();
    if (wanted.isEmpty() && wasFiltered) {
        ui->treeParams->collapseAll();
        expandSections(m_expandedBeforeFilter);
        m_expandedBeforeFilter.clear();
    }
}

QSet<QString> ZorvParamsDialog::expandedSections() const
{
    QSet<QString> titles;
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex section = m_model->index(s, 0);
        if (ui->treeParams->isExpanded(section))
            titles.insert(section.data().toString());
    }
    return titles;
}

void ZorvParamsDialog::expandSections(const QSet<QString> &titles)
{
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex section = m_model->index(s, 0);
        if (titles.contains(section.data().toString()))
            ui->treeParams->expand(section);
    }
}

// The size at once; the sections once the tree has come (showTree).
void ZorvParamsDialog::restoreLayout()
{
    const RememberedLayout &layout = rememberedLayout();
    if (layout.valid)
        resize(layout.size);
}

void ZorvParamsDialog::rememberLayout() const
{
    RememberedLayout &layout = rememberedLayout();
    layout.valid = true;
    layout.size = size();
    // A tree that never came leaves the sections as the last one left them.
    if (m_mappingState != MappingState::Shown)
        return;
    // Sections that a filter opened are not the user's choice.
    layout.expanded = m_filtered ? m_expandedBeforeFilter : expandedSections();
}

bool ZorvParamsDialog::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (watched == ui->treeParams->viewport() && event->type() == QEvent::Resize)
            fitNameColumn();
    } catch (const std::exception &e) {
        showFailure(tr("Ошибка"), e);
    }
    return QDialog::eventFilter(watched, event);
}

// Wide enough for the longest name, within the bounds that leave the values room.
void ZorvParamsDialog::fitNameColumn()
{
    QTreeView *view = ui->treeParams;
    // The names never change: measured once, not at every resize.
    if (m_longestNameWidth < 0)
        m_longestNameWidth = longestNameWidth();
    const int half = view->viewport()->width() / 2;
    view->setColumnWidth(0, qMax(kMinNameColumnWidth, qMin(m_longestNameWidth, half)));
}

// The names with the most characters, with their levels (1 a section, 2 a parameter): a name
// that is longest on the screen is among them, and only they are measured, not every row.
QList<QPair<const ParamsModelItem *, int>> ZorvParamsDialog::longestNames() const
{
    constexpr int kSample = 64;
    using Entry = std::pair<int, QPair<const ParamsModelItem *, int>>; // length, then item and level
    const auto shorter = [](const Entry &a, const Entry &b) { return a.first > b.first; };
    // A min-heap of the longest seen so far: its top is the first to give way.
    std::vector<Entry> heap;
    heap.reserve(kSample + 1);
    const auto consider = [&](const ParamsModelItem *item, int level) {
        const int length = item->name().size() + level; // a level's indentation is worth a few characters
        if (static_cast<int>(heap.size()) == kSample && length <= heap.front().first)
            return;
        heap.emplace_back(length, qMakePair(item, level));
        std::push_heap(heap.begin(), heap.end(), shorter);
        if (static_cast<int>(heap.size()) > kSample) {
            std::pop_heap(heap.begin(), heap.end(), shorter);
            heap.pop_back();
        }
    };
    const ParamsModelItem *root = m_model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        consider(section, 1);
        for (int p = 0; p < section->childCount(); ++p)
            consider(section->child(p), 2);
    }
    QList<QPair<const ParamsModelItem *, int>> names;
    for (const Entry &entry : heap)
        names.append(entry.second);
    return names;
}

// With the indentation of its level and the item's own text margins on both sides; of the text
// the tree lays out, not of the whole name (measuring millions of characters takes seconds).
int ZorvParamsDialog::longestNameWidth() const
{
    const QTreeView *view = ui->treeParams;
    const QFontMetrics metrics(view->font());
    int longest = 0;
    for (const auto &name : longestNames())
        longest = qMax(longest, metrics.horizontalAdvance(shownText(name.first->name())) + name.second * view->indentation());
    return longest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}
