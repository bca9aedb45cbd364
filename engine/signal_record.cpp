/*
 * Implements the signal record together with two helpers that keep host arrays under shared
 * pointers with the destroyVqArray deleter. The constructor takes a new signal id and the next
 * colour and dash style. It then either writes the values to the data file or keeps the shared
 * array. Clones duplicate values and metadata through keepNewArray and then go through the same
 * constructor, so they get a fresh id and style. The tolerance and sync-option accessors pair a
 * per-kind inherit flag with an own record, and look up the run's record in the repository
 * singleton when the flag is set.
 */
#include "engine/signal_record.h"

#include <algorithm>
#include <utility>

#include "engine/data_file.h"
#include "engine/process_state.h"
#include "engine/signal_repository.h"
#include "errors/errors.h"

namespace zeb {

const double lineColorPalette[16][3] = {
    {0, 0, 0},     {1, 0, 0},       {0, 1, 0},        {1, 1, 0},
    {1, 0, 1},     {0, 0, 1},       {1, 0.5, 0},      {0.5, 0, 1},
    {0.5, 0.5, 0.5}, {0.5, 0.25, 0}, {0, 1, 1},        {0.75, 0.75, 0.75},
    {0, 0, 0.5},   {0, 0.5, 0.5},   {0, 0, 0.5},      {0.2, 0.81, 0.2}};

const char* const lineStyles[4] = {"-", "--", ":", "-."};

VqArrayPtr makeVqArrayPtr(vqArray* array) { return VqArrayPtr(array, destroyVqArray); }

VqArrayPtr keepNewArray(vqArray* made) {
  VqArrayPtr held = makeVqArrayPtr(madeByHost(made));
  // Scope is set only after the array is held; madeByHost has already raised on null, so a null
  // never reaches this call.
  vqSetArrayScope(made, 0);
  return held;
}

Data::Data(std::string rootSource, std::string timeSource, std::string dataSource,
           VqArrayPtr dataValues, std::string blockSource, std::string modelSource,
           std::string signalLabel, int32_t timeDim, std::vector<int32_t> sampleDims,
           int32_t portIndex, std::vector<int32_t> channel, std::string vorn, int32_t runID,
           VqArrayPtr metaData, bool storeInFile, std::string rootDataSource, int32_t instance)
    : childIDs(),
      DataID(0),
      RunID(runID),
      RootSource(std::move(rootSource)),
      TimeSource(std::move(timeSource)),
      DataSource(std::move(dataSource)),
      DataValues(),
      BlockSource(std::move(blockSource)),
      ModelSource(std::move(modelSource)),
      SignalLabel(std::move(signalLabel)),
      TimeDim(timeDim),
      SampleDims(std::move(sampleDims)),
      PortIndex(portIndex),
      Channel(std::move(channel)),
      Vorn(std::move(vorn)),
      visible(false),
      LineColor(),
      LineDashed(),
      toleranceInherited(true),
      syncOptionsInherited(true),
      tolerance(),
      syncOptions(),
      MetaData(std::move(metaData)),
      storedInFile(storeInFile),
      hasParent(false),
      rootDataSrc(std::move(rootDataSource)),
      ParentID(0),
      instanceID(instance) {
  // The id is taken in the body, so DataID is 0 while the members are built. The line style is
  // taken after the id, and both are used up even if the write below raises.
  DataID = takeNextDataID();
  assignLineStyle();
  if (storedInFile) {
    // Only the write uses dataValues; the record keeps no pointer, so the array is released with
    // the parameter unless the caller still holds it.
    writeSignalValues(dataValues.get(), DataID);
  } else {
    DataValues = std::move(dataValues);
  }
}

void Data::assignLineStyle() {
  const int32_t c = takeNextLineStyleStep();
  // Worked case: step 37 gives colour 37 mod 16, which is 5, so {0, 0, 1}, and dash style (37 div
  // 16) mod 4, which is 2, so ":".
  const double* rgb = lineColorPalette[c % 16];
  LineColor.assign(rgb, rgb + 3);
  LineDashed = lineStyles[(c / 16) % 4];
}

Data* Data::clone(bool storeInFile) const {
  // Values kept in the data file are read back, so the clone carries them.
  VqArrayPtr values;
  if (storedInFile) {
    values = keepNewArray(readSignalValues(DataID));
  } else if (DataValues) {
    // A null DataValues that is not in the file leaves values null.
    values = keepNewArray(vqDuplicateArray(DataValues.get()));
  }
  VqArrayPtr meta;
  if (MetaData) meta = keepNewArray(vqDuplicateArray(MetaData.get()));
  return new Data(RootSource, TimeSource, DataSource, values, BlockSource, ModelSource,
                  SignalLabel, TimeDim, SampleDims, PortIndex, Channel, Vorn, RunID, meta,
                  storeInFile, rootDataSrc, instanceID);
}

void Data::setLineColor(double red, double green, double blue) {
  // Written so that NaN, which compares false with everything, is refused.
  const auto inUnitRange = [](double c) { return c >= 0 && c <= 1; };
  if (!inUnitRange(red) || !inUnitRange(green) || !inUnitRange(blue)) {
    ZEB::zeb::INVALID_COLOR id;
    throwFromMessageID(id);
  }
  // LineColor always holds three entries from assignLineStyle, so indices 0 to 2 are valid.
  LineColor[0] = red;
  LineColor[1] = green;
  LineColor[2] = blue;
}

void Data::setLineStyle(const std::string& style) { LineDashed = style; }

void Data::setParentLink(int32_t parentID) {
  hasParent = true;
  ParentID = parentID;
}

void Data::removeChild(int32_t childID) {
  std::vector<int32_t>::iterator it = std::find(childIDs.begin(), childIDs.end(), childID);
  if (it != childIDs.end()) childIDs.erase(it);
}

Tolerance& Data::writableTolerance() {
  // The flag is cleared on every call, even if the caller then writes nothing.
  toleranceInherited = false;
  return tolerance;
}

SyncOptions& Data::writableSyncOptions() {
  syncOptionsInherited = false;
  return syncOptions;
}

Tolerance Data::effectiveTolerance() const {
  // Returns a copy in either case.
  return toleranceInherited ? inheritedTolerance() : tolerance;
}

SyncOptions Data::effectiveSyncOptions() const {
  return syncOptionsInherited ? inheritedSyncOptions() : syncOptions;
}

Tolerance Data::inheritedTolerance() const {
  // Uses the current RunID, so after setRunID the record inherits from the new run.
  return SignalRepository::getInstance()->getRunTolerance(RunID);
}

SyncOptions Data::inheritedSyncOptions() const {
  return SignalRepository::getInstance()->getRunSyncOptions(RunID);
}

}  // namespace zeb
