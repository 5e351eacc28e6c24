// The checks that the driver core was used as a real one must be: no driver call started on a
// handle while another ran on it, and no handle opened a port that another handle held open. The
// simulated driver core refuses and counts both, and every test program of the suite fails on them.
#pragma once

namespace OverlapCheck {

// Fails the test function that is running when the simulated core has refused overlapping
// calls or opens of a held port since the last check, naming them, and starts the counts again.
// Outside a test function it leaves them to the check at the program's end. SimWorld runs it as
// its world ends.
void afterTest();

// Registered for every test program (at-exit/): ends the program with a failure when refusals
// are left that no test's own check has seen.
void atProgramEnd();

} // namespace OverlapCheck
