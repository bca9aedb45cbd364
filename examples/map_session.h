// The part of the example session that uses Corvane.zeb.Map objects.
#pragma once
#include "host/session.h"

// Runs a short session with map objects in the loaded module and prints what
// a user would want to see.
void runMapSession(hostsim::Session& session);
