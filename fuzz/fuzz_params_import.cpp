// A parameters file imported into the default world's parameter tree, as the import button does.
#include "FuzzSupport.h"
#include "ModelWalk.h"

#include "params/ParamsFiles.h"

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
    ParamsModel model(mapping, handle, nullptr);
    try {
        const Json::Value root = parseParamsFile(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
        fileModel(root);
        importParams(&model, handle, root, [](int done, int total) {
            if (done < 1 || done > total)
                fuzz::fail("the import's progress runs outside its total");
        });
    } catch (const std::exception &) {
        // The import button shows it in a message box.
    }
    // The imported values are painted next.
    fuzz::readEveryCell(model);
    return 0;
}
