#include "OverlapCheck.h"

#include <zorv10_sim.h>

#include <QByteArray>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace OverlapCheck {

namespace {

QByteArray describe(int count)
{
    return QByteArray::number(count) + " driver call(s) started on a handle while another call ran on it"
        " (handle id, call refused, call running):\n" + QByteArray(zorvsim_overlap_report());
}

} // namespace

void afterTest()
{
    const int count = zorvsim_overlaps();
    if (count == 0 || !QTest::currentTestFunction())
        return;
    QTest::qFail(describe(count).constData(), __FILE__, __LINE__);
    zorvsim_clear_overlaps();
}

void atProgramEnd()
{
    const int count = zorvsim_overlaps();
    if (count == 0)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "FAIL: %s", describe(count).constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace OverlapCheck
