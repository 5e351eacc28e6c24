// The parameter files' walks over the dialog's model: the same walks over the model's tree, and
// the reading of the values not read yet on the handle's executor.
#include "ParamsFiles.h"

#include "driver/HandleExecutor.h"
#include "params/ParamsImport.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ProgressGuard.h"

#include <vector>

namespace {

const ParamsModelItem *rootOf(const ParamsModel *model)
{
    return model->itemFor(QModelIndex());
}

} // namespace

void walkParameters(const ParamsModel *model, const std::function<void(ParamsModelItem *)> &visit)
{
    walkParameters(rootOf(model), visit);
}

ExportedValues exportedValues(const ParamsModel *model)
{
    return exportedValues(rootOf(model));
}

JsonExport exportJson(const ParamsModel *model, const DeviceIdentity &device)
{
    return exportJson(rootOf(model), device);
}

CsvExport exportCsv(const ParamsModel *model)
{
    return exportCsv(rootOf(model));
}

ImportPlan planImport(const ParamsModel *model, const ParamsFile &file)
{
    return planImport(rootOf(model), file);
}

bool readUnreadParameters(ParamsModel *model, HandleExecutor &executor, const StepReport &report)
{
    struct Request {
        int number;
        int type;
    };
    std::vector<ParamsModelItem *> items;
    std::vector<Request> requests;
    walkParameters(model, [&](ParamsModelItem *item) {
        if (!item->needsRead())
            return;
        items.push_back(item);
        requests.push_back({item->number(), item->type()});
    });
    if (items.empty())
        return !report.cancelled();
    const int total = static_cast<int>(requests.size());
    report.step(0, total);
    // The sequence touches no item: it gets numbers and types, and gives back what it read.
    const std::vector<DeviceRead> reads = executor.run([requests = std::move(requests), report, total](libzorv_handle handle) {
        std::vector<DeviceRead> done;
        done.reserve(requests.size());
        for (const Request &request : requests) {
            if (report.cancelled())
                break;
            done.push_back(ParamsModelItem::fetch(handle, request.number, request.type));
            if (done.back().error)
                break;
            report.step(static_cast<int>(done.size()), total);
        }
        return done;
    });
    for (std::size_t i = 0; i < reads.size(); ++i) {
        items[i]->applyRead(reads[i]);
        if (!reads[i].error)
            continue;
        try {
            std::rethrow_exception(reads[i].error);
        } catch (const std::exception &e) {
            throw ParameterFailure(*items[i], fileFailureText(e));
        }
    }
    return reads.size() == items.size() && !report.cancelled();
}
