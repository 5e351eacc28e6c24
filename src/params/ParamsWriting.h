// Writing the changed device parameters back and committing them in one step.
#pragma once

#include "params/ProgressGuard.h"

#include <QList>

class HandleExecutor;
class ParamsModel;
class ParamsModelItem;

struct WriteResult {
    bool committed = false;
    // The locally kept parameters that were written, in the order of the tree.
    QList<ParamsModelItem *> localParameters;
};

// Asks whether to go on when a write fails and tells when the commit fails. The writes run as
// call sequences of the executor while the GUI thread waits in an event loop: one sequence
// writes until the device refuses a parameter (the question comes between two sequences) and
// the last one commits. Throws DriverException when an error description cannot be read.
// report is told after each parameter written: how many of how many; once it is cancelled,
// nothing more is written, nothing is committed, nothing is asked or told, and the result says
// not committed.
WriteResult writeChangedParameters(ParamsModel *model, HandleExecutor &executor,
                                   const StepReport &report = StepReport());
