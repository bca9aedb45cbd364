#include "map_session.h"

// Prints nothing yet.
void runMapSession(hostsim::Session& /*session*/) {}
