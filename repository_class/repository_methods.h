// The method classes of Corvane.zeb.SignalRepository other than the
// comparison-settings methods (settings_methods.h): the constructor, "add" and
// "clean", the signal methods and the run and group methods. Host names and
// signatures are in the registration table (repository_methods.cpp).
//
// Every invoke looks up the engine behind input 0 first and raises
// INVALID_OBJ when there is none (see lookupRepository), except where its
// comment says otherwise; the engine's own errors pass through unchanged, and
// a call refused by a check changes nothing.
#pragma once
#include <cstdint>

#include "host/vkesh.h"
#include "repository_class/method_class.h"

namespace vkesh {
class KeshMethodTarget;
}

namespace zeb {

// Hands one new object of each of the 81 method classes to target.addMethod,
// in registration order. Raises vkesh::KeshOutOfMemoryException when the host
// allocator gives no memory for one; those handed over before stay
// registered and the rest are not built.
void registerRepositoryMethods(vkesh::KeshMethodTarget& target);

// ---- construction and end of use ---------------------------------------------
// "SignalRepository": does nothing; the native object comes from the class
// info.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryConstructor)
// "add": converts the 17 inputs after the object, in order, looks the engine
// up last, adds the signal and returns its id. A refused call keeps no copy of
// the values or the metadata.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryPutData)
// "clean": deletes the host object (when present and valid) and starts the
// process-wide state over: id counters back to 0, the data file (when one
// was created) deleted, the engine forgotten. Raises only INVALID_OBJ, for a
// valid object of another class, before anything changes.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryDestructor)

// ---- signal methods ---------------------------------------------------------------
// "getSignal": the signal struct of a signal given by integer id, by its
// DataSource text, or by run and index (both integer scalars).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetData)
// "remove": address form.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryRemove)
// "setVisibility": array-address form with a logical-scalar value.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetVisible)
// "getVisibility", "isToleranceInherited", "isSyncOptionsInherited": address
// form, a logical output.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetVisible)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryIsToleranceInherited)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryIsSyncOptionsInherited)
// "getChildrenAndParent": array-address form without a value; outputs: no
// parent (logical), the child ids (int32 row, or an empty array of input 1's
// class when there are none), the parent id (int32 cell, 0 for none).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetChildren)
// "setMetaData": array-address form with any array as the value; the signal
// keeps a shared-data copy of it.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetMetaData)
// "getRootDataSource": address form, a text output.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetRootDataSource)
// "getInstanceID": address form, an int32 cell (-1 for an unknown id).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetInstanceID)
// "setParent": links a child id under a parent id.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetParent)
// "setLineColor": red, green and blue each in [0, 1], else INVALID_COLOR.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetLineColor)
// "setLineStyle": any text.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetLineStyle)
// "isValidSignalID": true when the signal belongs to the run.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryIsValidSignalID)
// "getID": the signal id at a run's 1-based index.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetIDByRunAndIndex)
// "getSignalByRunIndex": the signal struct at an index of the run at a
// 1-based position in creation order.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetDataByRunIndex)

// ---- run methods ------------------------------------------------------------------
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryRemoveRun)
// "getRunID": the id of the run at a 1-based position; the position must be
// a real integer-class scalar, else INPUT_MISMATCH "integer".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetRunID)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetRunName)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetRunName)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetVersion)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetRunCount)
// "getSignalCount": all signals, or those of one run (an integer-class scalar;
// else NOT_INTEGER "Run ID"); 0 for a run id that names no run.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetSignalCount)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryIsValidRunID)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetDateCreated)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetDateCreated)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryUpdateDateCreated)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetNextRunID)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryCreateEmptyRun)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetAllRunIDs)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryDeleteInstanceID)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryDeepCopyRun)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryWriteToFile)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryStopWritingToFile)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryRemoveEmptyRun)

// ---- group methods ----------------------------------------------------------------
// "getSignalSource": the block path at a 1-based position of the block-path
// group names; a position below 1 raises NON_EXISTENT "Index".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetBlkSrcByIndex)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetSignalIdFromColumn)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetGroup)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetGroupCount)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetSignalIdCountFromColumn)

}  // namespace zeb
