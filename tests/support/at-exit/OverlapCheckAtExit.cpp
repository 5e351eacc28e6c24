// Compiled into every test program of the suite (not into the support library, where nothing
// would pull it in), so that no program passes with overlapping driver calls or opens of a held
// port left unseen, also one whose tests make no SimWorld of their own.
#include "support/OverlapCheck.h"

#include <cstdlib>

namespace {

struct Registration {
    Registration() { std::atexit(OverlapCheck::atProgramEnd); }
} registration;

} // namespace
