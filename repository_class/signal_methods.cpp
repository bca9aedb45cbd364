// The invokes of the methods that read, edit and remove one signal.
#include <string>
#include <vector>

#include "errors/errors.h"
#include "engine/host_arrays.h"
#include "engine/signal_record.h"
#include "engine/signal_repository.h"
#include "host/msgid.h"
#include "repository_class/invoke.h"
#include "repository_class/labels.h"
#include "repository_class/repository_methods.h"

namespace zeb {

namespace {

// The value check of "setMetaData": any array is taken.
void acceptAnyArray(const vqArray* /*value*/, const char* /*label*/) {}

// setVisible hands this to arrayAddressForm as the check of its value argument: checkLogicalScalar
// runs on the value, and the visibility label goes with any message it raises.
const ValueCheck kVisibilityCheck = {checkLogicalScalar, labels::kVisibility};
// This is the value check of setMetaData. It has no label because acceptAnyArray never raises, so
// every value array gets through.
const ValueCheck kAnyValue = {acceptAnyArray, nullptr};

}  // namespace

// Takes two forms. Two inputs give the handle plus a key: an integer scalar key is a signal id,
// and non-empty text is a data source name. Three inputs give the handle, a run and an index. Any
// other input count or key class ends at INVALID_SIGNATURE.
void SignalRepositoryGetData::invoke(void* /*context*/, int32_t* outputCount, ArgumentSlot* outputs,
                                     int32_t inputCount, ArgumentSlot* inputs) {
  // The handle is resolved before any argument is looked at, so a bad handle raises INVALID_OBJ
  // even when the arguments are also wrong.
  SignalRepository& repository = lookupRepository(inputs[0].array);
  atLeastOneOutput(outputCount);
  if (inputCount == 2) {
    const vqArray* key = inputs[1].array;
    // An integer-class scalar is taken as a signal id; a double id such as 3.0 fails this test and
    // falls through to the text test below.
    if (isIntegerClass(key) && vqIsScalar(key) && !vqIsEmpty(key)) {
      writeArray(outputs[0], repository.getData(truncateScalar(key)).toStruct());
      return;
    }
    // Only non-empty char arrays count as a source name. An empty string, or any other class,
    // drops out of the if chain and raises INVALID_SIGNATURE.
    if (vqGetClassID(key) == vqCHAR_CLASS && !vqIsEmpty(key)) {
      writeArray(outputs[0], repository.getDataBySource(vqArrayToStdString(key)).toStruct());
      return;
    }
  } else if (inputCount == 3) {
    const vqArray* run = inputs[1].array;
    const vqArray* index = inputs[2].array;
    // Both must be integer scalars. A failure of either one raises the same NOT_INTEGER_SCALAR
    // message, labelled with the combined index/run label.
    if (!isIntegerClass(run) || !vqIsScalar(run) || !isIntegerClass(index) || !vqIsScalar(index)) {
      ZEB::zeb::NOT_INTEGER_SCALAR id(labels::kIndexOrDataRunId);
      throwFromMessageID(id);
    }
    // For example, inputs (handle, 5, 2) ask the engine for the record at index 2 of run 5, and
    // that record is returned as a struct.
    writeArray(outputs[0],
               repository.getDataByRunIndex(truncateScalar(run), truncateScalar(index)).toStruct());
    return;
  }
  // Reached by a two-input call whose key matched neither form, and by any input count other than
  // 2 or 3.
  ZEB::zeb::INVALID_SIGNATURE id;
  throwFromMessageID(id);
}

void SignalRepositoryRemove::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                    ArgumentSlot* /*outputs*/, int32_t inputCount,
                                    ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // addressForm turns the remaining inputs into one signal id and raises on a form it does not
  // take. The engine removes that signal, and nothing is written out.
  repository.remove(addressForm(repository, inputCount, inputs));
}

void SignalRepositorySetVisible::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                        ArgumentSlot* /*outputs*/, int32_t inputCount,
                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Yields the addressed signal id together with the value argument, once kVisibilityCheck has
  // accepted the value as a logical scalar.
  const ArrayAddress address =
      arrayAddressForm(repository, inputCount, inputs, &kVisibilityCheck, labels::kIndex);
  // Any nonzero scalar makes the signal visible.
  repository.setVisible(address.signalId, vqGetScalar(address.value) != 0);
}

void SignalRepositoryGetVisible::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                        ArgumentSlot* outputs, int32_t inputCount,
                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const bool visible = repository.getVisible(addressForm(repository, inputCount, inputs));
  writeArray(outputs[0], flagOutput(visible));
}

void SignalRepositoryIsToleranceInherited::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                                  ArgumentSlot* outputs, int32_t inputCount,
                                                  ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The record is fetched whole, and only its tolerance-inherited flag is returned, as a logical.
  const Data record = repository.getData(addressForm(repository, inputCount, inputs));
  writeArray(outputs[0], flagOutput(record.isToleranceInherited()));
}

void SignalRepositoryIsSyncOptionsInherited::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                                    ArgumentSlot* outputs, int32_t inputCount,
                                                    ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const Data record = repository.getData(addressForm(repository, inputCount, inputs));
  writeArray(outputs[0], flagOutput(record.isSyncOptionsInherited()));
}

void SignalRepositoryGetChildren::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                         ArgumentSlot* outputs, int32_t inputCount,
                                         ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // A null check is passed because no value argument is used; only the resolved signal id is
  // needed.
  const int32_t signalId =
      arrayAddressForm(repository, inputCount, inputs, nullptr, labels::kIndex).signalId;
  const bool isChild = repository.isChild(signalId);
  const bool hasChildren = repository.hasChildren(signalId);
  std::vector<int32_t> children;
  // The engine is asked for the child list only when it reports children, so a leaf signal keeps
  // an empty vector.
  if (hasChildren) children = repository.getChildren(signalId);
  // The parent id is read with the other engine queries, before any output array is made, so a
  // failed query leaves every output unwritten.
  const int32_t parentId = repository.getParentID(signalId);
  // Both arrays are made before either cell is written: when the second
  // cannot be made, the first goes with the failed call.
  TempArray isRoot(flagOutput(!isChild));
  // A signal without children gets emptyOutput built from the second input, not an int32 row of
  // length zero.
  TempArray childList(hasChildren ? int32Row(children) : emptyOutput(inputs[1].array));
  writeArray(outputs[0], isRoot.release());
  writeArray(outputs[1], childList.release());
  // The parent id is written last, as a plain int32, after both arrays have been handed over.
  writeInt32(outputs[2], parentId);
}

void SignalRepositorySetMetaData::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                         ArgumentSlot* /*outputs*/, int32_t inputCount,
                                         ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const ArrayAddress address =
      arrayAddressForm(repository, inputCount, inputs, &kAnyValue, labels::kIndex);
  // The repository keeps a shared-data copy of the value, held through keepNewArray, rather than
  // the caller's own array.
  VqArrayPtr metaData = keepNewArray(vqCreateSharedDataCopy(address.value));
  repository.setMetaData(address.signalId, metaData);
}

void SignalRepositoryGetRootDataSource::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                               ArgumentSlot* outputs, int32_t inputCount,
                                               ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const std::string source =
      repository.getRootDataSource(addressForm(repository, inputCount, inputs));
  // The engine's std::string is converted into a host text array for output 0.
  writeArray(outputs[0], textOutput(source));
}

void SignalRepositoryGetInstanceID::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                           ArgumentSlot* outputs, int32_t inputCount,
                                           ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  writeInt32(outputs[0], repository.getInstanceID(addressForm(repository, inputCount, inputs)));
}

void SignalRepositorySetParent::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                       ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                       ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // This method reads typed slots directly and ignores the input count; inputs 1 and 2 go to
  // setParent in that order.
  repository.setParent(inputs[1].int32Value, inputs[2].int32Value);
}

void SignalRepositorySetLineColor::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                          ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                          ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The signal's record is reached through getDataPtr, and the three doubles in inputs 2 to 4 are
  // passed on to setLineColor in order.
  repository.getDataPtr(inputs[1].int32Value)
      ->setLineColor(inputs[2].doubleValue, inputs[3].doubleValue, inputs[4].doubleValue);
}

void SignalRepositorySetLineStyle::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                          ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                          ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The style text is copied into a std::string before the record is looked up.
  const std::string style = textOf(inputs[2]);
  repository.getDataPtr(inputs[1].int32Value)->setLineStyle(style);
}

void SignalRepositoryIsValidSignalID::invoke(void* /*context*/, int32_t* outputCount,
                                             ArgumentSlot* outputs, int32_t /*inputCount*/,
                                             ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // This is the only method in this file that sets the output count, fixing it at one before the
  // flag is written.
  setOutputCountToOne(outputCount);
  const bool valid = repository.isValidSignalID(inputs[1].int32Value, inputs[2].int32Value);
  writeArray(outputs[0], flagOutput(valid));
}

void SignalRepositoryGetIDByRunAndIndex::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                                ArgumentSlot* outputs, int32_t /*inputCount*/,
                                                ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const int32_t signalId = repository.getIDByRunAndIndex(inputs[1].int32Value, inputs[2].int32Value);
  // The single id is returned as a one-element int32 row.
  writeArray(outputs[0], int32Row(signalId));
}

void SignalRepositoryGetDataByRunIndex::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                               ArgumentSlot* outputs, int32_t /*inputCount*/,
                                               ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // inputs[1] is passed through getRunID first, and its result is the run id used for the lookup;
  // the index in inputs[2] is passed on unchanged.
  const int32_t runId = repository.getRunID(inputs[1].int32Value);
  writeArray(outputs[0], repository.getDataByRunIndex(runId, inputs[2].int32Value).toStruct());
}

}  // namespace zeb
