// A parameters file imported into the default world's parameter tree, as the import button does:
// the file checked as a whole, each value checked, the accepted ones stored.
#include "FuzzSupport.h"
#include "driver/HandleExecutor.h"
#include "ModelWalk.h"

#include "driver/HandleExecutor.h"
#include "params/ParamsImport.h"
#include "params/ProgressGuard.h"
#include "params/ParamsModelItem.h"

#include <cstdint>
#include <exception>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const libzorv_handle handle = fuzz::worldHandle(true);
    fuzz::forgetCalls();
    static const QString mapping = readParametersMapping(handle);
    // A tree of its own for each input, so that a crash reproduces from its input alone.
    static HandleExecutor executor(handle);
    ParamsModel model(mapping, executor, nullptr);
    try {
        ParamsFile file;
        QString reason;
        const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
        if (readParamsFile(bytes, &file, &reason)) {
            static HandleExecutor executor(handle);
            if (!readUnreadParameters(&model, executor, StepReport()))
                fuzz::fail("a reading that nobody stopped is not complete");
            const ImportPlan plan = planImport(&model, file);
            // A change with a warning is asked about unless it keeps the device's value.
            for (const ImportChange &change : plan.changes) {
                if (!change.item->onChangeWarning().isEmpty())
                    change.item->isInitialValue(change.value, change.role);
            }
            applyImport(plan.changes);
        } else if (reason.isEmpty()) {
            fuzz::fail("a file was refused without a reason");
        }
    } catch (const std::exception &) {
        // The import button shows it in a message box.
    }
    // The imported values are painted next.
    fuzz::readEveryCell(model);
    return 0;
}
