// Host data-file API (libvqd), version 7.3 files.
#pragma once
#include "host/vq.h"

struct vqdFile;

// Opens a data file. mode "w7.3": create anew and empty; "u": open an
// existing file for update (null when missing); "r": read only (null when
// missing). Null on any failure.
HOST_API vqdFile* vqdOpen(const char* path, const char* mode);
// Writes (or replaces) a variable. 0 on success, non-zero on failure.
HOST_API int vqdPutVariable(vqdFile* file, const char* name, const vqArray* value);
// A new array owned by the caller, or null when there is no such variable.
HOST_API vqArray* vqdGetVariable(vqdFile* file, const char* name);
// Closes a file opened by vqdOpen. 0 on success.
HOST_API int vqdClose(vqdFile* file);
