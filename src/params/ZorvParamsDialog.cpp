#include "ZorvParamsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include "driver/OffThread.h"
#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsMessages.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ParamsWriting.h"
#include "params/ProgressGuard.h"
#include "params/ZorvParamsModelDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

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
    , m_handle(executor.run([](libzorv_handle handle) { return handle; }))
{
    ui->setupUi(this);
    setupExportMenu();
    m_model = new ParamsModel(readParametersMapping(m_handle), m_handle, this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setupTree();
    restoreLayout();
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
    ui->treeParams->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ui->treeParams->setColumnWidth(0, kMinNameColumnWidth);
    // Values are read on the library's pool as rows are shown; the window keeps painting.
    m_model->setDeferredReads(true);
    connect(m_model, &ParamsModel::busyChanged, this, &ZorvParamsDialog::onModelBusyChanged);
    connect(m_model, &ParamsModel::readProgress, this, &ZorvParamsDialog::onModelReadProgress);
    connect(m_model, &ParamsModel::readsFailed, this, &ZorvParamsDialog::onModelReadsFailed);
    // A closed window waits for the read in flight only, not for the rows it no longer shows.
    connect(this, &QDialog::finished, m_model, &ParamsModel::dropPendingReads);
    connect(ui->treeParams, &QTreeView::expanded, m_model, &ParamsModel::resumeReads);
    ui->treeParams->viewport()->installEventFilter(this);
    fitNameColumn();
}

void ZorvParamsDialog::on_pbtnApply_clicked()
{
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
        result = writeChangedParameters(m_model, m_executor, progress.report());
        ui->treeParams->setEnabled(true);
    }
    if (!result.committed)
        return;
    if (!result.localParameters.isEmpty())
        offerExportOfLocalSettings(result.localParameters);
    accept();
}

void ZorvParamsDialog::on_pbtnClose_clicked()
{
    reject();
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
    if (answer == QMessageBox::Save)
        ui->actionExportJson->trigger();
    else if (answer == QMessageBox::SaveAll)
        ui->actionExportCsv->trigger();
}

void ZorvParamsDialog::on_actionExportJson_triggered()
{
    try {
        const DeviceIdentity device = queryDevice(IdentityPart::Model | IdentityPart::Configuration);
        exportInto(defaultFileName(device, QStringLiteral("json")), tr("Файл JSON (*.json);;Все файлы (*.*)"),
                   tr("Их нет в файле."), [this, &device] {
                       JsonExport json = exportJson(m_model, device);
                       return ExportText{QByteArray::fromStdString(json.text), json.unread};
                   });
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

void ZorvParamsDialog::on_actionExportCsv_triggered()
{
    try {
        const DeviceIdentity device = queryDevice(IdentityPart::Configuration);
        exportInto(defaultFileName(device, QStringLiteral("csv")), tr("Файл CSV (*.csv);;Все файлы (*.*)"),
                   tr("В файле их значения пусты."), [this] {
                       const CsvExport csv = exportCsv(m_model);
                       return ExportText{csv.text, csv.unread};
                   });
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

// The device is asked first, the file next (and opened before anything is read, so that a
// file that cannot be written is told at once), then the values are read and the text made.
void ZorvParamsDialog::exportInto(const QString &proposedName, const QString &filter, const QString &whereUnread,
                                  const std::function<ExportText()> &makeText)
{
    ExportFile file(askExportPath(proposedName, filter));
    if (!openExportFile(&file) || !readAllParameters(tr("Экспорт настроек")))
        return;
    const ExportText text = makeText();
    finishExport(&file, text, whereUnread);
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

// Empty when the user cancelled the file dialog.
QString ZorvParamsDialog::askExportPath(const QString &proposedName, const QString &filter)
{
    return QFileDialog::getSaveFileName(this, tr("Экспорт настроек в файл"), proposedName, filter);
}

// False when there is no path (the user cancelled) or the file cannot be created.
bool ZorvParamsDialog::openExportFile(ExportFile *file)
{
    if (file->path().isEmpty())
        return false;
    if (file->open())
        return true;
    showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек: невозможно создать файл"),
                file->errorString());
    return false;
}

// A file that did not take all of the export (a full disk) must not look like a finished export;
// a finished one still says which parameters the device would not give.
void ZorvParamsDialog::finishExport(ExportFile *file, const ExportText &text, const QString &whereUnread)
{
    if (!file->write(text.bytes)) {
        // Written in place, the old file is gone with the failed write: the user must know.
        const QString reason = file->inPlace()
            ? tr("В каталоге файла нельзя создать временный файл, поэтому он записывался на месте, и записать его "
                 "целиком не удалось; его прежнее содержимое утеряно.\n\n%1")
                  .arg(file->errorString())
            : file->errorString();
        showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек"), reason);
        return;
    }
    if (text.unread.isEmpty())
        return;
    showListMessage(this, QMessageBox::Warning, tr("Экспорт настроек"),
                    tr("Файл записан, но значения следующих параметров не удалось прочитать из ККТ:"),
                    parameterLines(text.unread), whereUnread);
}

void ZorvParamsDialog::showExportFailure(const std::exception &e)
{
    showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек"), fileFailureText(e));
}

void ZorvParamsDialog::on_pbtnImport_clicked()
{
    try {
        const QString path = QFileDialog::getOpenFileName(this, tr("Импорт настроек из файла"), QString(),
                                                          tr("Файл JSON (*.json);;Все файлы (*.*)"));
        if (path.isEmpty())
            return;
        ParamsFile paramsFile;
        if (!readImportFile(path, &paramsFile))
            return;
        const DeviceIdentity device = queryDevice(IdentityPart::Model);
        if (!confirmOtherModel(device.model, paramsFile.model))
            return;
        importValues(paramsFile);
    } catch (const std::exception &e) {
        showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек"), fileFailureText(e));
    }
}

// Reads and checks the whole file off the GUI thread (a big file on a slow disk); false, with
// the reason shown, when it cannot be imported.
bool ZorvParamsDialog::readImportFile(const QString &path, ParamsFile *paramsFile)
{
    LoadedParamsFile loaded;
    {
        // The buttons wait meanwhile, as they do for driver work: no second job may start inside this one.
        const ParamsModel::DriverWork work(m_model);
        loaded = runOffGuiThread([path] { return loadParamsFile(path); });
    }
    if (!loaded.opened) {
        showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек: невозможно открыть файл"),
                    loaded.reason);
        return false;
    }
    if (!loaded.valid) {
        showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек"),
                    tr("Файл не является файлом параметров: %1").arg(loaded.reason));
        return false;
    }
    *paramsFile = std::move(loaded.file);
    return true;
}

// Nothing reaches the tree until every value is checked and every warning answered, so that a
// cancelled import changes nothing.
void ZorvParamsDialog::importValues(const ParamsFile &paramsFile)
{
    if (!readAllParameters(tr("Импорт настроек")))
        return;
    ImportPlan plan = planImport(m_model, paramsFile);
    confirmWarnedChanges(&plan.changes);
    applyImport(plan.changes);
    ui->treeParams->viewport()->update();
    const QString done = importedText(plan.changes.size());
    if (plan.refused.isEmpty())
        showMessage(this, QMessageBox::Information, tr("Импорт настроек"), done);
    else
        showListMessage(this, QMessageBox::Warning, tr("Импорт настроек"),
                        done + QStringLiteral("\n\n") + tr("Следующие значения из файла не импортированы:"),
                        plan.refused);
}

// What the import did, with the number's own form of the words.
QString ZorvParamsDialog::importedText(int count)
{
    if (count == 0)
        return tr("Ни один параметр не изменён: в файле нет принятых значений, отличных от текущих");
    switch (russianPlural(count)) {
    case RussianPlural::One:
        return tr("Импортирован %1 параметр; он будет записан в устройство кнопкой «Сохранить и выйти»").arg(count);
    case RussianPlural::Few:
        return tr("Импортировано %1 параметра; они будут записаны в устройство кнопкой «Сохранить и выйти»").arg(count);
    case RussianPlural::Many:
        break;
    }
    return tr("Импортировано %1 параметров; они будут записаны в устройство кнопкой «Сохранить и выйти»").arg(count);
}

// A change the parameter warns about is asked as an edit asks it; "Нет" leaves the value. A list
// compares keys, as an edit does: two keys may share a description.
void ZorvParamsDialog::confirmWarnedChanges(QVector<ImportChange> *changes)
{
    for (auto it = changes->begin(); it != changes->end();) {
        const ParamsModelItem *item = it->item;
        const bool asked = !item->onChangeWarning().isEmpty() && !item->isInitialValue(it->value, it->role);
        if (asked && showMessage(this, QMessageBox::Warning, tr("Предупреждение"), item->onChangeWarning(),
                                 QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
            it = changes->erase(it);
        else
            ++it;
    }
}

bool ZorvParamsDialog::confirmOtherModel(unsigned deviceModel, unsigned fileModel)
{
    if (deviceModel == fileModel)
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Внимание!"),
                    tr("Вы импортируете настройки для другой модели. Уверены, что хотите продолжить?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(tr("Да"));
    box.button(QMessageBox::Cancel)->setText(tr("Отмена"));
    return box.exec() == QMessageBox::Ok;
}

void ZorvParamsDialog::showFailure(const QString &title, const std::exception &e)
{
    showMessage(this, QMessageBox::Critical, title, QString::fromUtf8(e.what()));
}

// A busy handle takes no other driver work: the buttons that would start some wait.
void ZorvParamsDialog::onModelBusyChanged(bool busy)
{
    for (QWidget *button : {static_cast<QWidget *>(ui->pbtnApply), static_cast<QWidget *>(ui->pbtnExport),
                            static_cast<QWidget *>(ui->pbtnImport)})
        button->setEnabled(!busy);
    ui->actionExportJson->setEnabled(!busy);
    ui->actionExportCsv->setEnabled(!busy);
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

void ZorvParamsDialog::restoreLayout()
{
    const RememberedLayout &layout = rememberedLayout();
    if (!layout.valid)
        return;
    resize(layout.size);
    expandSections(layout.expanded);
}

void ZorvParamsDialog::rememberLayout() const
{
    RememberedLayout &layout = rememberedLayout();
    layout.valid = true;
    layout.size = size();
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

// With the indentation of its level and the item's own text margins on both sides.
int ZorvParamsDialog::longestNameWidth() const
{
    const QTreeView *view = ui->treeParams;
    const QFontMetrics metrics(view->font());
    int longest = 0;
    const ParamsModelItem *root = m_model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        longest = qMax(longest, metrics.horizontalAdvance(section->name()) + view->indentation());
        for (int p = 0; p < section->childCount(); ++p)
            longest = qMax(longest, metrics.horizontalAdvance(section->child(p)->name()) + 2 * view->indentation());
    }
    return longest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}
