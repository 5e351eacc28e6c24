#include "ZorvParamsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ParamsWriting.h"
#include "params/ProgressGuard.h"
#include "params/ZorvParamsModelDelegate.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

ZorvParamsDialog::ZorvParamsDialog(libzorv_handle handle, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ZorvParamsDialog>()), m_handle(handle)
{
    ui->setupUi(this);
    setupExportMenu();
    m_model = new ParamsModel(readParametersMapping(m_handle), m_handle, this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setupTree();
}

ZorvParamsDialog::~ZorvParamsDialog() = default;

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
    ui->treeParams->setColumnWidth(0, 300);
}

void ZorvParamsDialog::on_pbtnApply_clicked()
{
    const WriteResult result = writeChangedParameters(m_model, m_handle);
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
    QMessageBox box(QMessageBox::Warning, tr("Предупреждение"),
                    tr("Были изменены значения следующих настроек:\n%1\n\n"
                       "Эти настройки не записываются в ККТ, их хранит драйвер локально в домашнем каталоге "
                       "текущего пользователя\n\n"
                       "При подключении ККТ к другому рабочему месту рекомендуется выгрузить настройки в "
                       "CSV/JSON, а после загрузить их обратно на новом рабочем месте")
                        .arg(lines.join(QLatin1Char('\n'))),
                    QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Discard);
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
        const DeviceIdentity device =
            readDeviceIdentity(m_handle, IdentityPart::Model | IdentityPart::Configuration);
        ExportFile file(askExportPath(defaultFileName(device, QStringLiteral("json")),
                                      tr("Файл JSON (*.json);;Все файлы (*.*)")));
        if (!openExportFile(&file))
            return;
        const JsonExport json = readJsonExport(device);
        if (!json.outcome.complete)
            return;
        const QByteArray bytes = QByteArray::fromStdString(json.text);
        finishExport(&file, file.device()->write(bytes) == bytes.size(), json.outcome,
                     tr("Их нет в файле."));
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

void ZorvParamsDialog::on_actionExportCsv_triggered()
{
    try {
        const DeviceIdentity device = readDeviceIdentity(m_handle, IdentityPart::Configuration);
        ExportFile file(askExportPath(defaultFileName(device, QStringLiteral("csv")),
                                      tr("Файл CSV (*.csv);;Все файлы (*.*)")));
        if (!openExportFile(&file))
            return;
        const CsvExport csv = readCsvExport();
        if (!csv.outcome.complete)
            return;
        finishExport(&file, CsvWriter::write(file.device(), csv.data), csv.outcome,
                     tr("В файле их значения пусты или равны 0."));
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

// The walks read every parameter not read yet, which takes long on a slow device; the progress
// window goes before any message about the outcome.
JsonExport ZorvParamsDialog::readJsonExport(const DeviceIdentity &device)
{
    ProgressGuard progress(this, tr("Экспорт настроек"), tr("Прочитано параметров: %1 из %2"),
                           ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
    return exportJson(m_model, m_handle, device, progress.reporter());
}

CsvExport ZorvParamsDialog::readCsvExport()
{
    ProgressGuard progress(this, tr("Экспорт настроек"), tr("Прочитано параметров: %1 из %2"),
                           ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
    return exportCsv(m_model, m_handle, progress.reporter());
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
    QMessageBox::critical(this, tr("Ошибка экспорта настроек: невозможно создать файл"), file->errorString(),
                          QMessageBox::Ok);
    return false;
}

// A file that did not take all of the export (a full disk) must not look like a finished export;
// a finished one still says which parameters the device would not give.
void ZorvParamsDialog::finishExport(ExportFile *file, bool written, const ExportOutcome &outcome,
                                    const QString &whereUnread)
{
    if (!written || !file->commit()) {
        QMessageBox::critical(this, tr("Ошибка экспорта настроек"), file->errorString(), QMessageBox::Ok);
        return;
    }
    if (outcome.unread.isEmpty())
        return;
    QMessageBox::warning(this, tr("Экспорт настроек"),
                         tr("Файл записан, но значения следующих параметров не удалось прочитать из ККТ:\n%1\n\n%2")
                             .arg(parameterLines(outcome.unread), whereUnread),
                         QMessageBox::Ok);
}

void ZorvParamsDialog::showExportFailure(const std::exception &e)
{
    QMessageBox::critical(this, tr("Ошибка экспорта настроек"), fileFailureText(e), QMessageBox::Ok);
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
        const DeviceIdentity device = readDeviceIdentity(m_handle, IdentityPart::Model);
        if (!confirmOtherModel(device.model, paramsFile.model))
            return;
        importValues(paramsFile);
    } catch (const std::exception &e) {
        QMessageBox::critical(this, tr("Ошибка импорта настроек"), fileFailureText(e), QMessageBox::Ok);
    }
}

// Opens and checks the whole file; false, with the reason shown, when it cannot be imported.
bool ZorvParamsDialog::readImportFile(const QString &path, ParamsFile *paramsFile)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(this, tr("Ошибка импорта настроек: невозможно открыть файл"), file.errorString(),
                              QMessageBox::Ok);
        return false;
    }
    const QByteArray bytes = file.read(kMaxParamsFileBytes + 1);
    QString reason = tr("файл больше %1 МиБ").arg(kMaxParamsFileBytes / (1024 * 1024));
    if (bytes.size() <= kMaxParamsFileBytes && readParamsFile(bytes, paramsFile, &reason))
        return true;
    QMessageBox::critical(this, tr("Ошибка импорта настроек"),
                          tr("Файл не является файлом параметров: %1").arg(reason), QMessageBox::Ok);
    return false;
}

// Nothing reaches the tree until every value is checked and every warning answered, so that a
// cancelled import changes nothing.
void ZorvParamsDialog::importValues(const ParamsFile &paramsFile)
{
    ImportPlan plan = readImportPlan(paramsFile);
    if (!plan.complete)
        return;
    confirmWarnedChanges(&plan.changes);
    applyImport(plan.changes);
    ui->treeParams->viewport()->update();
    if (!plan.refused.isEmpty())
        QMessageBox::warning(this, tr("Импорт настроек"),
                             tr("Следующие значения из файла не импортированы:\n%1").arg(plan.refused.join(QLatin1Char('\n'))),
                             QMessageBox::Ok);
}

ImportPlan ZorvParamsDialog::readImportPlan(const ParamsFile &paramsFile)
{
    ProgressGuard progress(this, tr("Импорт настроек"), tr("Прочитано параметров: %1 из %2"),
                           ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
    return planImport(m_model, m_handle, paramsFile, progress.reporter());
}

// A change the parameter warns about is asked as an edit asks it; "Нет" leaves the value.
void ZorvParamsDialog::confirmWarnedChanges(QVector<ImportChange> *changes)
{
    for (auto it = changes->begin(); it != changes->end();) {
        const ParamsModelItem *item = it->item;
        const bool asked = !item->onChangeWarning().isEmpty() && !item->isInitialValue(editedValue(*it));
        if (asked && QMessageBox::warning(this, tr("Предупреждение"), item->onChangeWarning(),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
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
