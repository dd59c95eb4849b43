// Linked into a test build of kestrin-convert: fixes its clock before main
// runs, so that its headers carry the moment of the expected files.

#include "fixed_clock.h"

namespace {

const bool kClockFixed = (kestrin::SetClockForTesting(kestrin::testing::FixedMoment), true);

}  // namespace
