// Writing the changed device parameters back and committing them in one step.
#pragma once

#include <zorv10/libzorv10.h>

#include <QList>
#include <functional>

class ParamsModel;
class ParamsModelItem;

struct WriteResult {
    bool committed = false;
    // The locally kept parameters that were written, in the order of the tree.
    QList<ParamsModelItem *> localParameters;
};

// Asks whether to go on when a write fails and tells when the commit fails. The driver calls
// run off the GUI thread, one write at a time, while it waits in an event loop; the caller
// keeps other driver work away meanwhile. Throws DriverException when an error description
// cannot be read.
// progress, when given, is told after each parameter written: how many of how many.
WriteResult writeChangedParameters(ParamsModel *model, libzorv_handle handle,
                                   const std::function<void(int done, int total)> &progress = {});
