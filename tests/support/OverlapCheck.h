// The check that no driver call started on a handle while another ran on it: the simulated
// driver core refuses and counts such calls, and every test program of the suite fails on them.
#pragma once

namespace OverlapCheck {

// Fails the test function that is running when the simulated core has refused overlapping
// calls since the last check, naming them, and starts the count again. Outside a test function
// it leaves them to the check at the program's end. SimWorld runs it as its world ends.
void afterTest();

// Registered for every test program (at-exit/): ends the program with a failure when refused
// overlapping calls are left that no test's own check has seen.
void atProgramEnd();

} // namespace OverlapCheck
