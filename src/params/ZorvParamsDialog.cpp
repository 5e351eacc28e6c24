#include "ZorvParamsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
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
        QFile file;
        if (!openExportFile(&file, defaultFileName(device, QStringLiteral("json")),
                            tr("Файл JSON (*.json);;Все файлы (*.*)")))
            return;
        const QByteArray bytes = QByteArray::fromStdString(readJsonExport(device));
        finishExport(&file, file.write(bytes) == bytes.size());
    } catch (const std::exception &e) {
        QMessageBox::critical(this, tr("Ошибка экспорта настроек"), QString::fromUtf8(e.what()), QMessageBox::Ok);
    }
}

void ZorvParamsDialog::on_actionExportCsv_triggered()
{
    try {
        const DeviceIdentity device = readDeviceIdentity(m_handle, IdentityPart::Configuration);
        QFile file;
        if (!openExportFile(&file, defaultFileName(device, QStringLiteral("csv")),
                            tr("Файл CSV (*.csv);;Все файлы (*.*)")))
            return;
        finishExport(&file, CsvWriter::write(&file, readCsvExport()));
    } catch (const std::exception &e) {
        QMessageBox::critical(this, tr("Ошибка экспорта настроек"), QString::fromUtf8(e.what()), QMessageBox::Ok);
    }
}

// The walks read every parameter not read yet, which takes long on a slow device.
std::string ZorvParamsDialog::readJsonExport(const DeviceIdentity &device)
{
    ProgressGuard progress(this, tr("Экспорт настроек"), tr("Прочитано параметров: %1 из %2"));
    return exportJson(m_model, m_handle, device, progress.reporter());
}

CsvStringData ZorvParamsDialog::readCsvExport()
{
    ProgressGuard progress(this, tr("Экспорт настроек"), tr("Прочитано параметров: %1 из %2"));
    return exportCsv(m_model, m_handle, progress.reporter());
}

// Asks for the file and opens it, truncated; false when the user cancelled or it cannot be created.
bool ZorvParamsDialog::openExportFile(QFile *file, const QString &proposedName, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Экспорт настроек в файл"), proposedName, filter);
    if (path.isEmpty())
        return false;
    file->setFileName(path);
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    QMessageBox::critical(this, tr("Ошибка экспорта настроек: невозможно создать файл"), file->errorString(),
                          QMessageBox::Ok);
    return false;
}

// A file that did not take all of the export (a full disk) must not look like a finished export.
void ZorvParamsDialog::finishExport(QFile *file, bool written)
{
    if (written && file->flush())
        return;
    QMessageBox::critical(this, tr("Ошибка экспорта настроек"), file->errorString(), QMessageBox::Ok);
}

void ZorvParamsDialog::on_pbtnImport_clicked()
{
    try {
        const QString path = QFileDialog::getOpenFileName(this, tr("Импорт настроек из файла"), QString(),
                                                          tr("Файл JSON (*.json);;Все файлы (*.*)"));
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QMessageBox::critical(this, tr("Ошибка импорта настроек: невозможно открыть файл"), file.errorString(),
                                  QMessageBox::Ok);
            return;
        }
        const Json::Value root = parseParamsFile(file.readAll());
        const DeviceIdentity device = readDeviceIdentity(m_handle, IdentityPart::Model);
        if (!confirmOtherModel(static_cast<int>(device.model), fileModel(root)))
            return;
        importWithProgress(root);
        ui->treeParams->viewport()->update();
    } catch (const std::exception &e) {
        // Values imported before the failure stay; show them.
        ui->treeParams->viewport()->update();
        QMessageBox::critical(this, tr("Ошибка импорта настроек"), QString::fromUtf8(e.what()), QMessageBox::Ok);
    }
}

void ZorvParamsDialog::importWithProgress(const Json::Value &root)
{
    ProgressGuard progress(this, tr("Импорт настроек"), tr("Прочитано параметров: %1 из %2"));
    importParams(m_model, m_handle, root, progress.reporter());
}

bool ZorvParamsDialog::confirmOtherModel(int deviceModel, int fileModel)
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
