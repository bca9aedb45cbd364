// The host data-file API (libvqd). Placeholder until the HDF5 files land:
// every open fails.
#include "host/vqd.h"

vqdFile* vqdOpen(const char*, const char*) { return nullptr; }
int vqdPutVariable(vqdFile*, const char*, const vqArray*) { return 1; }
vqArray* vqdGetVariable(vqdFile*, const char*) { return nullptr; }
int vqdClose(vqdFile*) { return 1; }
