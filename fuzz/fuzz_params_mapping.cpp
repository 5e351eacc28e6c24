// The parameter mapping that the parameters dialog builds its tree from, every cell read for
// every role against the default world's device.
#include "FuzzSupport.h"
#include "ModelWalk.h"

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
    std::unique_ptr<ParamsModel> model;
    try {
        // The dialog is built inside the handler of the button that opens it, which shows a failure.
        model = std::make_unique<ParamsModel>(QString::fromStdString(fuzz::inputText(data, size)), handle, nullptr);
    } catch (const std::exception &) {
        return 0;
    }
    // The view reads cells from paint events: nothing may throw here.
    fuzz::readEveryCell(*model);
    return 0;
}
