// The stand-in's own tests check that they leave no host array and no
// host-heap block behind.
#pragma once
#include "leak_checked_test.h"

using HostTest = LeakCheckedTest;
