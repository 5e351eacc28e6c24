// The parameter mapping that the parameters dialog builds its tree from, every cell read for
// every role against the default world's device.
#include "FuzzSupport.h"
#include "ModelWalk.h"

#include "driver/HandleExecutor.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureApplication();
    return 0;
}

namespace {

// The one-pass reading of a plain mapping must give what the JSON library's parse gives.
void sameItem(const ParamsModelItem &fast, const ParamsModelItem &parsed)
{
    if (fast.number() != parsed.number() || fast.name() != parsed.name() || fast.isParameter() != parsed.isParameter()
        || fast.type() != parsed.type() || fast.isLocal() != parsed.isLocal()
        || fast.onChangeWarning() != parsed.onChangeWarning() || fast.childCount() != parsed.childCount())
        fuzz::fail("the one-pass tree differs from the parsed one");
    for (int role = ValueRole; role <= ColorValueRole; ++role) {
        if (fast.data(role) != parsed.data(role))
            fuzz::fail("a role of the one-pass tree differs from the parsed one");
    }
    for (int row = 0; row < fast.childCount(); ++row)
        sameItem(*fast.child(row), *parsed.child(row));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HandleExecutor executor(fuzz::worldHandle(true));
    fuzz::forgetCalls();
    auto model = std::make_unique<ParamsModel>(executor, nullptr);
    const std::string text = fuzz::inputText(data, size);
    std::unique_ptr<ParamsModelItem> parsed;
    try {
        parsed = ParamsModel::buildTreeFromParse(text);
    } catch (const std::exception &) {
    }
    try {
        // As the dialog builds it, off the GUI thread; a failure is shown in place of the tree.
        std::unique_ptr<ParamsModelItem> root = ParamsModel::buildTree(text);
        if (!parsed)
            fuzz::fail("the one-pass reading took a mapping that the parse refuses");
        sameItem(*root, *parsed);
        model->setTree(std::move(root));
    } catch (const std::exception &) {
        if (parsed)
            fuzz::fail("the one-pass reading refused a mapping that the parse takes");
        return 0;
    }
    // The view reads cells from paint events: nothing may throw here. Once before the values
    // are read, once after.
    fuzz::readEveryCell(*model);
    fuzz::readEveryValue(*model);
    fuzz::readEveryCell(*model);
    return 0;
}
