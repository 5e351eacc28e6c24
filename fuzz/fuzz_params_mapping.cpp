// The parameter mapping that the parameters dialog builds its tree from, every cell read for
// every role against the default world's device.
#include "FuzzSupport.h"
#include "ModelWalk.h"

#include "driver/HandleExecutor.h"
#include "params/MappingNotice.h"
#include "params/MappingReader.h"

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
    // Both readings skip a byte-order mark and read a lone surrogate half as U+FFFD (the parse
    // of a text rewritten for it), so they still agree, also on whether the text was read whole.
    std::unique_ptr<ParamsModelItem> parsed;
    MappingStop parsedStop;
    try {
        parsed = ParamsModel::buildTreeFromParse(text, &parsedStop);
    } catch (const std::exception &) {
    }
    try {
        // As the dialog builds it, off the GUI thread; a failure is shown in place of the tree.
        MappingStop stop;
        std::unique_ptr<ParamsModelItem> root = ParamsModel::buildTree(text, &stop);
        if (!parsed)
            fuzz::fail("the one-pass reading took a mapping that the parse refuses");
        sameItem(*root, *parsed);
        if (stop.fault != parsedStop.fault || stop.line != parsedStop.line || stop.column != parsedStop.column)
            fuzz::fail("the one-pass reading and the parse disagree on where the mapping stopped");
        // The line above the tree says so exactly when the text was not read whole.
        if (incompleteMappingNotice(stop, *root).isEmpty() != (stop.fault == MappingFault::None))
            fuzz::fail("the notice of a mapping read in part does not match how it was read");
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
