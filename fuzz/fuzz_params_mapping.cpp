// The parameter mapping that the parameters dialog builds its tree from, every cell read for
// every role against the default world's device.
#include "FuzzSupport.h"
#include "ModelWalk.h"

#include "driver/HandleExecutor.h"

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
    static HandleExecutor executor(fuzz::worldHandle(true));
    fuzz::forgetCalls();
    auto model = std::make_unique<ParamsModel>(executor, nullptr);
    try {
        // As the dialog builds it, off the GUI thread; a failure is shown in place of the tree.
        model->setTree(ParamsModel::buildTree(fuzz::inputText(data, size)));
    } catch (const std::exception &) {
        return 0;
    }
    // The view reads cells from paint events: nothing may throw here. Once before the values
    // are read, once after.
    fuzz::readEveryCell(*model);
    fuzz::readEveryValue(*model);
    fuzz::readEveryCell(*model);
    return 0;
}
