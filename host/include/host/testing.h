// Controls and counters of the stand-in host, for tests, benchmarks and the
// example session. Nothing in the module includes this header.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "host/hu.h"
#include "host/vq.h"

namespace hostsim {

// ---- allocator --------------------------------------------------------------
// Blocks from huMalloc/huCalloc not yet freed.
HOST_API long liveBlocks();
// The nth allocation from now (1 = the next one) fails; 0 switches failure
// off. One shot. One countdown covers huMalloc, huCalloc,
// KeshPackageInfo::operator new, KeshMethodInfo::operator new, and host
// array creation: each array (struct fields, cells and object properties
// of a copy included) and each data block of a numeric, logical or char
// array (real and imaginary part apart, empty ones too). A failed huMalloc,
// huCalloc or operator new gives null. A host function that cannot make an
// array it needs answers as it does when out of memory: an array creator or
// copier (vqCreate*, vqDuplicateArray, vqCreateShared*, vqGetProperty_730,
// vkeshConvertArrayToInternal) gives null, leaving behind no array and no
// reference on a host object; vqSetProperty_730 throws
// vkesh::KeshOutOfMemoryException and leaves the object as it was;
// vqdGetVariable gives null; inCallFcnWithTrap fails as for an error in the
// function called (non-zero with trap, cvsvHostException without); and
// Session::construct throws vkesh::KeshOutOfMemoryException, leaving neither
// the object nor its native instance. The host's own bookkeeping is never
// failed.
HOST_API void failAllocation(long nth);

// The nth signature operation from now (1 = the next one) among
// KeshMethodSignature::createMethodSignature, addInput, addOutput,
// setVariableInputs and setVariableOutputs throws
// vkesh::KeshOutOfMemoryException; 0 switches failure off. One shot.
HOST_API void failSignatureOperation(long nth);

// ---- registration -------------------------------------------------------------
// Full names of the packages ("Corvane", "Corvane.zeb"), classes
// ("Corvane.zeb.Map") and methods ("Corvane.zeb.Map.insert") handed to the
// registration targets of every session so far, in order, including those of
// a session whose construction threw. A null handed to a target is recorded
// as "<parent>.(null)".
HOST_API std::vector<std::string> registeredNames();

// ---- host arrays ------------------------------------------------------------
// Arrays created and not yet destroyed (struct fields and cells included).
HOST_API long liveArrays();
// Number of vkeshConvertArrayToInternal / vkeshConvertArrayToExternalInPlace
// calls so far.
HOST_API long internalConversions();
HOST_API long externalConversions();
// Arrays still live that were created as temporaries of a call and never
// made persistent are reported here by the session; tests normally just
// check liveArrays().

// A host call is running: arrays created now are its temporaries.
HOST_API void beginCall();
// The call returns: its temporaries that were not made persistent, handed
// out (see keepArray) or given to a parent are destroyed.
HOST_API void endCall();
// Marks an array as handed back to the host (an output), so endCall keeps it.
HOST_API void keepArray(vqArray* a);
// True while a is a live array (not destroyed).
HOST_API bool isLiveArray(const vqArray* a);
// Entries in the running call's list of temporaries (0 outside a call): one
// for each array made in the call (or given back to it) since it began,
// destroyed ones included until the call returns. A creation that fails
// adds none.
HOST_API long callTemporaries();
// References held on the host object at element index of a class-object
// array (class id 17); aborts when there is none.
HOST_API long objectReferences(const vqArray* a, std::size_t index = 0);

// Strictness faults (double destroy, use after destroy, destroying an
// internal-form array, ...) abort the process with a message on stderr, so
// that a test dies visibly.

// Benchmark mode, for programs that time the module rather than the host:
// the array functions no longer look each array argument up in the registry
// of live arrays (a null array still aborts), and a destroyed array's shell
// is freed at once, so that its memory is reused, instead of being held back
// to catch a use after destroy. Arrays behave as in strict mode otherwise:
// the live count, per-call temporaries and the internal form are kept as
// ever. Off (strict) by default; it may be switched at any time, and arrays
// made in one mode live on in the other.
HOST_API void setBenchmarkMode(bool on);

// ---- interpreter --------------------------------------------------------------
// What the host function "tempdir" returns (default: a fresh folder under the
// system temporary folder, with a trailing '/').
HOST_API void setTempdir(const std::string& folder);
HOST_API std::string tempdir();
enum class CallFailure { None, NoOutput, Error };
// Make the host function `name` give no output, or fail, from now on.
HOST_API void setFunctionFailure(const std::string& name, CallFailure failure);
// What the host function "version" returns (default "7.11.0").
HOST_API void setVersion(const std::string& version);

// ---- modules ------------------------------------------------------------------
// True while the shared library at path is loaded into this process.
HOST_API bool isLibraryLoaded(const std::string& path);

}  // namespace hostsim
