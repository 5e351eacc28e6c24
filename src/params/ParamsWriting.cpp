#include "ParamsWriting.h"

#include "ParamsModel.h"
#include "driver/DriverCalls.h"
#include "driver/HandleExecutor.h"
#include "params/ParamWrite.h"
#include "params/ParamsMessages.h"

#include <QCoreApplication>

#include <optional>
#include <string>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamsWriting", text);
}

// How a sequence of writes ended: at a parameter the device refused, or with the commit.
struct WritesEnd {
    bool stopped = false;          // the report was cancelled: nothing more written, no commit
    int refusedAt = -1;            // the request the device refused; those before it were written
    std::optional<QString> refusal; // the device's error description, of that write or of the commit
};

// A failure of our own (an error description that cannot be read) names the parameter.
QString describeRefusal(libzorv_handle handle, const WriteRequest &request)
{
    try {
        return readErrorDescription(handle);
    } catch (const std::exception &e) {
        throw DriverException(kLibraryErrorCode, tr("Не удалось записать параметр %1 - %2: %3")
                                                     .arg(QString::number(request.number), request.name,
                                                          QString::fromUtf8(e.what())));
    }
}

// Writes requests from `from` on, as one sequence, and commits once all are written.
WritesEnd writeFrom(HandleExecutor &executor, const std::vector<WriteRequest> &requests, int from,
                    const StepReport &report)
{
    return executor.run([&requests, from, report](libzorv_handle handle) {
        WritesEnd end;
        const int total = static_cast<int>(requests.size());
        for (int i = from; i < total; ++i) {
            if (report.cancelled()) {
                end.stopped = true;
                return end;
            }
            const WriteRequest &request = requests[static_cast<std::size_t>(i)];
            if (!writeDeviceSetting(handle, request.number, request.value)) {
                end.refusedAt = i;
                end.refusal = describeRefusal(handle, request);
                return end;
            }
            report.step(i + 1, total);
        }
        if (report.cancelled()) {
            end.stopped = true;
            return end;
        }
        if (!commitDeviceSettings(handle))
            end.refusal = readErrorDescription(handle);
        return end;
    });
}

bool askToSkip(const ParamsModelItem *item, const QString &description)
{
    return showMessage(nullptr, QMessageBox::Question, tr("Ошибка записи параметра"),
                       tr("Не удалось записать параметр %1 - %2 (%3).\nПропустить и продолжить?")
                           .arg(QString::number(item->number()), item->name(), description),
                       QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void showCommitFailure(const QString &description)
{
    showMessage(nullptr, QMessageBox::Critical, tr("Ошибка применения настроек"), description, QMessageBox::Cancel);
}

} // namespace

// The parameters that take part in a save, in the order of the tree.
QList<ParamsModelItem *> parametersToWrite(ParamsModel *model)
{
    QList<ParamsModelItem *> items;
    const ParamsModelItem *root = model->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            ParamsModelItem *item = section->child(p);
            if (item->changed() && !item->readFailed())
                items.append(item);
        }
    }
    return items;
}

WriteResult writeChangedParameters(ParamsModel *model, HandleExecutor &executor, const StepReport &report)
{
    WriteResult result;
    const QList<ParamsModelItem *> items = parametersToWrite(model);
    std::vector<WriteRequest> requests;
    requests.reserve(static_cast<std::size_t>(items.size()));
    for (const ParamsModelItem *item : items)
        requests.push_back(requestFor(item));
    // The window can tell how many there are before the first write has ended.
    report.step(0, items.size());
    QList<ParamsModelItem *> written;
    const auto takeWritten = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            written.append(items.at(i));
            if (items.at(i)->isLocal())
                result.localParameters.append(items.at(i));
        }
    };
    for (int from = 0;;) {
        const WritesEnd end = writeFrom(executor, requests, from, report);
        // Stopped (the window was left), or the window left while the device answered: no
        // question, no message, nothing marked saved.
        if (end.stopped || report.cancelled())
            return WriteResult();
        if (end.refusedAt < 0) {
            takeWritten(from, items.size());
            if (end.refusal) {
                showCommitFailure(*end.refusal);
                return WriteResult();
            }
            break;
        }
        takeWritten(from, end.refusedAt);
        // A skipped local parameter never reached the driver: not worth warning about.
        if (!askToSkip(items.at(end.refusedAt), *end.refusal))
            return WriteResult();
        from = end.refusedAt + 1;
    }
    for (ParamsModelItem *item : written)
        model->markSaved(item);
    result.committed = true;
    return result;
}
