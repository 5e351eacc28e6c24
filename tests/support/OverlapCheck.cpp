/*
 * Turns the refusals counted by the simulated core into test failures. Both checks build the same
 * text: one fails the running test and resets the counts, the other ends the process for what is
 * still counted at exit.
 */
#include "OverlapCheck.h"

#include <zorv10_sim.h>

#include <QByteArray>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace OverlapCheck {

namespace {

// What the simulated core refused since the last clear, empty when nothing.
QByteArray refusals()
{
    QByteArray said;
    if (const int overlaps = zorvsim_overlaps()) {
        said += QByteArray::number(overlaps)
            + " driver call(s) started on a handle while another call ran on it"
              " (handle id, call refused, call running):\n"
            + QByteArray(zorvsim_overlap_report());
    }
    if (const int held = zorvsim_held_port_refusals()) {
        said += QByteArray::number(held)
            + " open(s) of a port that another handle held open (handle id, port, holder's handle id):\n"
            + QByteArray(zorvsim_held_port_report());
    }
    return said;
}

} // namespace

void afterTest()
{
    if (!QTest::currentTestFunction())
        return;
    const QByteArray said = refusals();
    if (said.isEmpty())
        return;
    QTest::qFail(said.constData(), __FILE__, __LINE__);
    // Reset only after reporting, so that neither the next test nor the exit check reports the
    // same refusals again.
    zorvsim_clear_overlaps();
    zorvsim_clear_held_port_refusals();
}

void atProgramEnd()
{
    const QByteArray said = refusals();
    if (said.isEmpty())
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "FAIL: %s", said.constData());
    std::fflush(stderr);
    // An at-exit handler must not call std::exit again; _Exit sets the status but need not flush
    // streams, hence the flushes above.
    std::_Exit(EXIT_FAILURE);
}

} // namespace OverlapCheck
