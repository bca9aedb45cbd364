// The invokes of the run methods, the writing switch, the signal counts and
// the grouping queries.
#include <string>
#include <vector>

#include "errors/errors.h"
#include "engine/grouping.h"
#include "engine/signal_repository.h"
#include "host/msgid.h"
#include "repository_class/invoke.h"
#include "repository_class/labels.h"
#include "repository_class/repository_methods.h"

namespace zeb {

// ---- runs ---------------------------------------------------------------------------

void SignalRepositoryRemoveRun::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                       ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                       ArgumentSlot* inputs) {
  // The run id is read from the int32 slot and passed on unchanged. The engine lookup runs first,
  // so an object with no engine raises INVALID_OBJ before the id is looked at.
  lookupRepository(inputs[0].array).removeRun(inputs[1].int32Value);
}

// The table declares the position as any, so this invoke, not the signature, decides what counts
// as a position.
void SignalRepositoryGetRunID::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                      ArgumentSlot* outputs, int32_t /*inputCount*/,
                                      ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const vqArray* position = inputs[1].array;
  // Each of the three tests rejects on its own: a 1x2 integer array fails vqIsScalar and a complex
  // integer scalar fails vqIsComplex, and both raise INPUT_MISMATCH with the integer label. The
  // engine has already been looked up, so INVALID_OBJ still comes before this error.
  if (!isIntegerClass(position) || !vqIsScalar(position) || vqIsComplex(position)) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kInteger);
    throwFromMessageID(id);
  }
  // truncateScalar turns the checked scalar into an int32 that goes to the engine as it is, with
  // no shift from 1-based to 0-based, unlike getSignalSource below. The id comes back as an int32
  // row because the output is declared any.
  writeArray(outputs[0], int32Row(repository.getRunID(truncateScalar(position))));
}

void SignalRepositoryGetRunName::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                        ArgumentSlot* outputs, int32_t /*inputCount*/,
                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Both the name and the handling of an unknown run come from the engine; this only wraps the
  // returned text for the host.
  writeArray(outputs[0], textOutput(repository.getRunName(inputs[1].int32Value)));
}

void SignalRepositorySetRunName::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                        ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Input 2 is declared string and converted by textOf before the call, so the engine gets a
  // std::string rather than the host array.
  repository.setRunName(inputs[1].int32Value, textOf(inputs[2]));
}

void SignalRepositoryGetVersion::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                        ArgumentSlot* outputs, int32_t /*inputCount*/,
                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  writeArray(outputs[0], textOutput(repository.getVersion(inputs[1].int32Value)));
}

void SignalRepositoryGetRunCount::invoke(void* /*context*/, int32_t* outputCount,
                                         ArgumentSlot* outputs, int32_t /*inputCount*/,
                                         ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  setOutputCountToOne(outputCount);
  // The count is written as an int32 row because the table declares this output as any, not as an
  // int32 scalar.
  writeArray(outputs[0], int32Row(repository.getRunCount()));
}

// Input 0 is declared any in the table, but it still goes to lookupRepository, so anything other
// than a live repository raises INVALID_OBJ before the input count is looked at.
void SignalRepositoryGetSignalCount::invoke(void* /*context*/, int32_t* outputCount,
                                            ArgumentSlot* outputs, int32_t inputCount,
                                            ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  atLeastOneOutput(outputCount);
  int32_t count = 0;
  // One input means no run was named, so the count covers every run.
  if (inputCount == 1) {
    count = repository.getSignalCount();
  } else if (inputCount == 2) {
    // A run id is an integer-class scalar, as the other run methods take it.
    const vqArray* run = inputs[1].array;
    // Unlike getRunID, there is no complex test here, and the error differs: a 1x2 array of an
    // integer class raises NOT_INTEGER with the run id label.
    if (!isIntegerClass(run) || !vqIsScalar(run)) {
      ZEB::zeb::NOT_INTEGER id(labels::kRunId);
      throwFromMessageID(id);
    }
    const int32_t runId = truncateScalar(run);
    // The validity test comes first so that a run id naming no run, say 99 when only runs 1 and 2
    // exist, yields 0 instead of reaching getRunSignalCount.
    count = repository.isValidRunID(runId) ? repository.getRunSignalCount(runId) : 0;
  } else {
    // Three or more inputs match neither form, and the error is raised before output 0 is written.
    ZEB::zeb::INVALID_SIGNATURE id;
    throwFromMessageID(id);
  }
  writeArray(outputs[0], int32Row(count));
}

void SignalRepositoryIsValidRunID::invoke(void* /*context*/, int32_t* outputCount,
                                          ArgumentSlot* outputs, int32_t /*inputCount*/,
                                          ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  setOutputCountToOne(outputCount);
  // The engine's answer for the int32 run id is wrapped as a logical output.
  writeArray(outputs[0], flagOutput(repository.isValidRunID(inputs[1].int32Value)));
}

void SignalRepositoryGetDateCreated::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                            ArgumentSlot* outputs, int32_t /*inputCount*/,
                                            ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The date comes back as a double and goes out as a one-element double row, since the output is
  // declared any.
  writeArray(outputs[0], doubleRow(repository.getDateCreated(inputs[1].int32Value)));
}

void SignalRepositorySetDateCreated::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                            ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                            ArgumentSlot* inputs) {
  // Input 2 is declared double scalar, so its doubleValue goes to the engine with no range check
  // or rounding applied here.
  lookupRepository(inputs[0].array).setDateCreated(inputs[1].int32Value, inputs[2].doubleValue);
}

void SignalRepositoryUpdateDateCreated::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                               ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                               ArgumentSlot* inputs) {
  lookupRepository(inputs[0].array).updateDateCreated(inputs[1].int32Value);
}

void SignalRepositoryGetNextRunID::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                          ArgumentSlot* outputs, int32_t /*inputCount*/,
                                          ArgumentSlot* inputs) {
  // The result of the lookup is discarded: getNextRunID is static and reads no engine object, but
  // the lookup still makes an invalid object raise INVALID_OBJ.
  lookupRepository(inputs[0].array);
  // This output is declared int32 scalar, so the value is written with writeInt32 rather than as
  // an array.
  writeInt32(outputs[0], SignalRepository::getNextRunID());
}

void SignalRepositoryCreateEmptyRun::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                            ArgumentSlot* outputs, int32_t /*inputCount*/,
                                            ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Input 1 is text and input 2 an int32, and the engine's int32 result fills the int32 scalar
  // output.
  writeInt32(outputs[0], repository.createEmptyRun(textOf(inputs[1]), inputs[2].int32Value));
}

void SignalRepositoryGetAllRunIDs::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                          ArgumentSlot* outputs, int32_t /*inputCount*/,
                                          ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The engine gets input 1 as an int32, and the ids it returns are written as one int32 row.
  writeArray(outputs[0], int32Row(repository.getAllRunIDs(inputs[1].int32Value)));
}

void SignalRepositoryDeleteInstanceID::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                              ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                              ArgumentSlot* inputs) {
  lookupRepository(inputs[0].array).deleteInstanceID(inputs[1].int32Value);
}

void SignalRepositoryDeepCopyRun::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                         ArgumentSlot* outputs, int32_t /*inputCount*/,
                                         ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Both ids are passed in slot order, input 1 first, and the engine's int32 result fills the
  // int32 scalar output.
  writeInt32(outputs[0], repository.deepCopyRun(inputs[1].int32Value, inputs[2].int32Value));
}

void SignalRepositoryWriteToFile::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                         ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                         ArgumentSlot* inputs) {
  // The object is the only input; all the work is the engine's.
  lookupRepository(inputs[0].array).writeToFile();
}

void SignalRepositoryStopWritingToFile::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                               ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                               ArgumentSlot* inputs) {
  lookupRepository(inputs[0].array).stopWritingToFile();
}

void SignalRepositoryRemoveEmptyRun::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                            ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                            ArgumentSlot* inputs) {
  lookupRepository(inputs[0].array).removeEmptyRun(inputs[1].int32Value);
}

// ---- grouping -------------------------------------------------------------------------

void SignalRepositoryGetBlkSrcByIndex::invoke(void* /*context*/, int32_t* outputCount,
                                              ArgumentSlot* outputs, int32_t /*inputCount*/,
                                              ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  setOutputCountToOne(outputCount);
  const int32_t position = inputs[1].int32Value;
  // Positions start at 1; below that there is no block path (and no 0-based
  // place to compute without overflow).
  if (position < 1) {
    ZEB::zeb::NON_EXISTENT id(labels::kIndex);
    throwFromMessageID(id);
  }
  // The host gives 1-based positions and the engine takes 0-based ones: position 1 reads entry 0,
  // and position 3 reads entry 2.
  writeArray(outputs[0], textOutput(repository.getBlkSrcByIndex(position - 1)));
}

void SignalRepositoryGetSignalIdFromColumn::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                                   ArgumentSlot* outputs, int32_t /*inputCount*/,
                                                   ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The group name is input 2 and the column text is input 3. parseColumn turns the column text
  // into a number before the engine is called.
  const std::string groupName = textOf(inputs[2]);
  const int32_t column = parseColumn(textOf(inputs[3]));
  writeInt32(outputs[0], repository.getSignalIdFromColumn(inputs[1].int32Value, groupName, column));
}

void SignalRepositoryGetGroup::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                      ArgumentSlot* outputs, int32_t /*inputCount*/,
                                      ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const std::string columnName = textOf(inputs[2]);
  const int32_t order = parseOrder(textOf(inputs[3]));
  // parseOrder runs on input 3 before parseColumn runs on input 2, so swapping these two lines
  // changes which parser meets its text first.
  const int32_t column = parseColumn(columnName);
  writeArray(outputs[0], textOutput(repository.getGroup(inputs[1].int32Value, column, order)));
}

void SignalRepositoryGetGroupCount::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                           ArgumentSlot* outputs, int32_t /*inputCount*/,
                                           ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // getGroupCount takes only a column, parsed from input 1's text; no run id is involved.
  const int32_t column = parseColumn(textOf(inputs[1]));
  writeInt32(outputs[0], repository.getGroupCount(column));
}

void SignalRepositoryGetSignalIdCountFromColumn::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                                        ArgumentSlot* outputs,
                                                        int32_t /*inputCount*/,
                                                        ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Here the group name is input 1 and the column is input 2, one place earlier than in
  // getIDFromGroup because there is no run id.
  const std::string groupName = textOf(inputs[1]);
  const int32_t column = parseColumn(textOf(inputs[2]));
  writeInt32(outputs[0], repository.getSignalIdCountFromColumn(groupName, column));
}

}  // namespace zeb
