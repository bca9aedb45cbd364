// Host interpreter: calls a host function by name.
#pragma once
#include "host/vq.h"

// Calls the host function `name` with nin inputs and room for nout outputs.
// Returns 0 when the call ran. An output the function gives no value for is
// left null. With trap set, a failing function returns non-zero instead of
// throwing. Outputs are temporaries of the running call.
HOST_API int inCallFcnWithTrap(int nout, vqArray** outputs, int nin, vqArray** inputs,
                               const char* name, bool trap);
