// The parameters dialog's export and import of files: the device asked on the handle's executor,
// the file chosen, opened, read and written on the library's pool, each step checked.
#include "ZorvParamsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include "driver/OffThread.h"
#include "params/DeviceIdentity.h"
#include "params/FileWork.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsMessages.h"
#include "params/ParamsModel.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// What the pool gives back of an opening: the file, or why it cannot be written.
struct OpenedExport {
    std::shared_ptr<ExportFile> file;
    QString failure;
};

struct WrittenExport {
    bool written = false;
    bool lostOldContents = false;
    QString failure;
};

} // namespace

void ZorvParamsDialog::on_actionExportJson_triggered()
{
    if (!waitForTree())
        return;
    try {
        const DeviceIdentity device = queryDevice(IdentityPart::Model | IdentityPart::Configuration);
        if (m_closed)
            return;
        exportInto(defaultFileName(device, QStringLiteral("json")), tr("Файл JSON (*.json);;Все файлы (*.*)"),
                   tr("Их нет в файле."), [device](const ParamsModel *model) {
                       JsonExport json = exportJson(model, device);
                       return ExportText{QByteArray::fromStdString(json.text), json.unread};
                   });
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

void ZorvParamsDialog::on_actionExportCsv_triggered()
{
    if (!waitForTree())
        return;
    try {
        const DeviceIdentity device = queryDevice(IdentityPart::Configuration);
        if (m_closed)
            return;
        exportInto(defaultFileName(device, QStringLiteral("csv")), tr("Файл CSV (*.csv);;Все файлы (*.*)"),
                   tr("В файле их значения пусты."), [](const ParamsModel *model) {
                       const CsvExport csv = exportCsv(model);
                       return ExportText{csv.text, csv.unread};
                   });
    } catch (const std::exception &e) {
        showExportFailure(e);
    }
}

// The device is asked first, the file next (and opened before anything is read, so that a
// file that cannot be written is told at once), then the values are read and the text made.
// A window closed at any of these steps ends the export there, its file not written.
void ZorvParamsDialog::exportInto(const QString &proposedName, const QString &filter, const QString &whereUnread,
                                  const std::function<ExportText(const ParamsModel *)> &makeText)
{
    const QString path = askExportPath(proposedName, filter);
    if (path.isEmpty() || m_closed)
        return;
    const std::shared_ptr<ExportFile> file = openExportFile(path);
    if (!file || m_closed || !readAllParameters(tr("Экспорт настроек")))
        return;
    ExportText text;
    if (!walkTreeOffGuiThread([&text, &makeText, model = m_model] { text = makeText(model); }))
        return;
    finishExport(file, text, whereUnread);
}

bool ZorvParamsDialog::walkTreeOffGuiThread(const std::function<void()> &walk)
{
    {
        // Busy, the model asks for no read as rows are painted, and the buttons wait.
        const ParamsModel::DriverWork work(m_model);
        ui->treeParams->setEnabled(false);
        runOffGuiThread(walk);
        ui->treeParams->setEnabled(true);
    }
    return !m_closed;
}

// Empty when the user cancelled the file dialog.
QString ZorvParamsDialog::askExportPath(const QString &proposedName, const QString &filter)
{
    return QFileDialog::getSaveFileName(this, tr("Экспорт настроек в файл"), proposedName, filter);
}

// Null when the file cannot be created (told) or the window was closed meanwhile.
std::shared_ptr<ExportFile> ZorvParamsDialog::openExportFile(const QString &path)
{
    const std::optional<OpenedExport> opened = runFileWork(this, [path] {
        auto file = std::make_unique<ExportFile>(path);
        if (!file->open())
            return OpenedExport{nullptr, file->errorString()};
        return OpenedExport{destroyedOffGuiThread(std::move(file)), QString()};
    });
    if (!opened)
        return nullptr;
    if (!opened->file)
        showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек: невозможно создать файл"),
                    opened->failure);
    return opened->file;
}

// A file that did not take all of the export (a full disk) must not look like a finished export;
// a finished one still says which parameters the device would not give.
void ZorvParamsDialog::finishExport(const std::shared_ptr<ExportFile> &file, const ExportText &text,
                                    const QString &whereUnread)
{
    const QByteArray bytes = text.bytes;
    const std::optional<WrittenExport> done = runFileWork(this, [file, bytes] {
        WrittenExport outcome;
        outcome.written = file->write(bytes);
        outcome.lostOldContents = file->lostOldContents();
        outcome.failure = file->errorString();
        return outcome;
    });
    if (!done || m_closed)
        return;
    if (!done->written) {
        QString reason = tr("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(file->path()), done->failure);
        // Written in place, the old file is gone with the failed write: the user must know.
        if (done->lostOldContents)
            reason += QStringLiteral("\n\n")
                + tr("В каталоге файла нельзя создать временный файл, поэтому он записывался на месте; его прежнее "
                     "содержимое вернуть не удалось.");
        showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек"), reason);
        return;
    }
    if (text.unread.isEmpty()) {
        if (m_mappingIncomplete)
            showMessage(this, QMessageBox::Warning, tr("Экспорт настроек"), tr("Файл записан.") + undescribedNote());
        return;
    }
    showListMessage(this, QMessageBox::Warning, tr("Экспорт настроек"),
                    tr("Файл записан, но значения следующих параметров не удалось прочитать из ККТ:"),
                    parameterLines(text.unread), whereUnread + undescribedNote());
}

void ZorvParamsDialog::showExportFailure(const std::exception &e)
{
    if (m_closed)
        return;
    showMessage(this, QMessageBox::Critical, tr("Ошибка экспорта настроек"), fileFailureText(e));
}

void ZorvParamsDialog::on_pbtnImport_clicked()
{
    if (!waitForTree())
        return;
    try {
        const QString path = QFileDialog::getOpenFileName(this, tr("Импорт настроек из файла"), QString(),
                                                          tr("Файл JSON (*.json);;Все файлы (*.*)"));
        if (path.isEmpty() || m_closed)
            return;
        ParamsFile paramsFile;
        if (!readImportFile(path, &paramsFile))
            return;
        const DeviceIdentity device = queryDevice(IdentityPart::Model);
        // A file that names no model is for no model in particular: nothing to ask.
        if (m_closed || (paramsFile.namesModel && !confirmOtherModel(device.model, paramsFile.model)))
            return;
        importValues(paramsFile);
    } catch (const std::exception &e) {
        showImportFailure(e);
    }
}

void ZorvParamsDialog::showImportFailure(const std::exception &e)
{
    if (m_closed)
        return;
    showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек"), fileFailureText(e));
}

// Reads and checks the whole file off the GUI thread (a big file on a slow disk); false, with
// the reason shown, when it cannot be imported, and false at once when the window was closed.
bool ZorvParamsDialog::readImportFile(const QString &path, ParamsFile *paramsFile)
{
    std::optional<LoadedParamsFile> loaded;
    {
        // The buttons wait meanwhile, as they do for driver work: no second job may start inside this one.
        const ParamsModel::DriverWork work(m_model);
        loaded = runFileWork(this, [path] { return loadParamsFile(path); });
    }
    if (!loaded)
        return false;
    if (!loaded->opened) {
        showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек: невозможно открыть файл"),
                    loaded->reason);
        return false;
    }
    if (!loaded->valid) {
        showMessage(this, QMessageBox::Critical, tr("Ошибка импорта настроек"),
                    tr("Файл не является файлом параметров: %1").arg(loaded->reason));
        return false;
    }
    *paramsFile = std::move(loaded->file);
    return true;
}

// Nothing reaches the tree until every value is checked and every warning answered, so that a
// cancelled import changes nothing.
void ZorvParamsDialog::importValues(const ParamsFile &paramsFile)
{
    if (m_closed || !readAllParameters(tr("Импорт настроек")))
        return;
    // The plan compares every value of the file with the tree's: on the pool, as the export's text.
    ImportPlan plan;
    if (!walkTreeOffGuiThread([&plan, &paramsFile, model = m_model] { plan = planImport(model, paramsFile); }))
        return;
    if (!confirmWarnedChanges(&plan.changes))
        return;
    applyImport(plan.changes);
    ui->treeParams->viewport()->update();
    QString done = importedText(plan.changes.size()) + undescribedNote();
    if (!paramsFile.namesModel)
        done += QStringLiteral("\n\n") + tr("В файле не указана модель ККТ, для которой он записан.");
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

// What an export or import adds to its message when the tree holds only part of the mapping.
QString ZorvParamsDialog::undescribedNote() const
{
    if (!m_mappingIncomplete)
        return QString();
    return QStringLiteral("\n\n")
        + tr("Описание параметров прочитано не полностью: параметры, не описанные в нём, не показаны и здесь не учтены.");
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
    return box.exec() == QMessageBox::Ok && !m_closed;
}
