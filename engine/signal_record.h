// The signal record: where a signal came from, its shape, its values, how it
// is drawn and compared, and its links to other signals.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/records.h"
#include "host/vq.h"

namespace zeb {

// A kept host array: persistent, destroyed by destroyVqArray when the last
// holder lets go. Always make one with makeVqArrayPtr.
typedef boost::shared_ptr<vqArray> VqArrayPtr;

// Holds array (which may be null) under a VqArrayPtr with the destroyVqArray
// deleter. Does not change the array's scope.
VqArrayPtr makeVqArrayPtr(vqArray* array);

// Keeps an array the module has just made (a copy of an input, or of a kept
// array): made persistent and held under a VqArrayPtr. A null array is one
// the host could not make: raises vkesh::KeshOutOfMemoryException (see
// madeByHost). Should holding fail, the array is destroyed.
VqArrayPtr keepNewArray(vqArray* made);

// The default line colours (16 RGB triples) and dash styles ("-", "--", ":",
// "-."). A new record takes the next entry of the cycle: colour c mod 16,
// style (c div 16) mod 4, where c counts the records built in this process
// (clones included; reset does not restart it): takeNextLineStyleStep in
// engine/process_state.h.
extern const double lineColorPalette[16][3];
extern const char* const lineStyles[4];

class Data;
typedef boost::shared_ptr<Data> DataPtr;

// One signal. The repository holds each record through a DataPtr in up to
// three tables; reads hand out copies, which share the two host arrays
// (values and metadata) with the stored record. Copyable; no virtual
// operations.
class Data {
 public:
  // Builds a record with the next signal id (lastDataID() + 1) and the next
  // default line colour and style; not visible, no parent or children, both
  // comparison settings inherited from the run with own records at the
  // defaults. When storeInFile is true the values' Time and Data are written
  // to the data file under the new id and not kept in memory; otherwise the
  // record shares dataValues. Raises INPUT_MISMATCH "timeseries" when writing
  // fails; the id and the line-style step are used up all the same.
  Data(std::string rootSource, std::string timeSource, std::string dataSource,
       VqArrayPtr dataValues, std::string blockSource, std::string modelSource,
       std::string signalLabel, int32_t timeDim, std::vector<int32_t> sampleDims,
       int32_t portIndex, std::vector<int32_t> channel, std::string vorn, int32_t runID,
       VqArrayPtr metaData, bool storeInFile, std::string rootDataSource, int32_t instance);

  // A new record with the same sources, shape, values and metadata (both
  // duplicated, persistent), RunID and instance id; it gets a new id and the
  // next line colour and style, and carries no visibility, custom colour or
  // style, own comparison settings or links. Values kept in the data file are
  // read back from it first, so a clone always carries the values. Raises what
  // reading (FILE_NOT_LOCATED, NON_EXISTENT "ID") or writing (INPUT_MISMATCH
  // "timeseries", when storeInFile is true) the values raises, and
  // vkesh::KeshOutOfMemoryException when the host cannot make a copy (no id is
  // taken then). The caller owns the result.
  Data* clone(bool storeInFile) const;

  // The host struct of the record (19 fields, see signal_export.h): a
  // temporary of the running host call, owned by the caller. Values kept in
  // the data file are read back into a new timeseries object. Raises
  // FILE_NOT_LOCATED or NON_EXISTENT "ID" when they cannot be read, and
  // vkesh::KeshOutOfMemoryException when the host cannot make an array; no
  // host array is left behind then.
  vqArray* toStruct() const;

  // ---- drawing -----------------------------------------------------------
  // Sets the line colour. Raises INVALID_COLOR (colour unchanged) unless
  // every component lies in [0, 1]; a NaN component is refused.
  void setLineColor(double red, double green, double blue);
  // Sets the dash style to any text, unchecked.
  void setLineStyle(const std::string& style);
  void setVisible(bool flag) { visible = flag; }

  // ---- links and ownership -----------------------------------------------
  void setRunID(int32_t runID) { RunID = runID; }
  // Links this record under a parent: hasParent true, ParentID = parentID.
  void setParentLink(int32_t parentID);
  // Appends a child id to childIDs (an id may be listed more than once).
  void addChild(int32_t childID) { childIDs.push_back(childID); }
  // Erases the first occurrence of a child id; nothing when it is not listed.
  void removeChild(int32_t childID);
  // Replaces the metadata; the record lets go of the array it held.
  void setMetaData(const VqArrayPtr& metaData) { MetaData = metaData; }

  // ---- comparison settings ---------------------------------------------------
  // An inherit flag set means the run's record of that kind is in force.
  bool isToleranceInherited() const { return toleranceInherited; }
  bool isSyncOptionsInherited() const { return syncOptionsInherited; }
  // The signal's own records, whether in force or not.
  Tolerance getTolerance() const { return tolerance; }
  SyncOptions getSyncOptions() const { return syncOptions; }
  // Clears the inherit flag of that kind and gives the own record for the
  // caller to change in place (one field, or the whole record).
  Tolerance& writableTolerance();
  SyncOptions& writableSyncOptions();
  // Sets the inherit flag of that kind again; the own record is kept.
  void resetTolerance() { toleranceInherited = true; }
  void resetSyncOptions() { syncOptionsInherited = true; }
  // The record in force: the own one when its flag is clear, else the run's.
  // Raise NON_EXISTENT "Run ID" when the run's record is needed and the run
  // has none.
  Tolerance effectiveTolerance() const;
  SyncOptions effectiveSyncOptions() const;
  // The records of the signal's run, from the process-wide repository.
  // NON_EXISTENT "Run ID" when the run has none.
  Tolerance inheritedTolerance() const;
  SyncOptions inheritedSyncOptions() const;

  // ---- field access ------------------------------------------------------------
  // Texts and lists by reference, valid while the record lives and is not
  // changed, so that reading them never allocates (a removal reads them after
  // it has begun to change the tables); host arrays by shared pointer.
  const std::vector<int32_t>& getChildIDs() const { return childIDs; }
  bool hasNoChildren() const { return childIDs.empty(); }
  int32_t getDataID() const { return DataID; }
  int32_t getRunID() const { return RunID; }
  const std::string& getRootSource() const { return RootSource; }
  const std::string& getTimeSource() const { return TimeSource; }
  const std::string& getDataSource() const { return DataSource; }
  // Null while the values live in the data file.
  VqArrayPtr getDataValues() const { return DataValues; }
  const std::string& getBlockSource() const { return BlockSource; }
  const std::string& getModelSource() const { return ModelSource; }
  const std::string& getSignalLabel() const { return SignalLabel; }
  int32_t getTimeDim() const { return TimeDim; }
  const std::vector<int32_t>& getSampleDims() const { return SampleDims; }
  int32_t getPortIndex() const { return PortIndex; }
  const std::vector<int32_t>& getChannel() const { return Channel; }
  const std::string& getVorn() const { return Vorn; }
  bool getVisible() const { return visible; }
  const std::vector<double>& getLineColor() const { return LineColor; }
  const std::string& getLineDashed() const { return LineDashed; }
  VqArrayPtr getMetaData() const { return MetaData; }
  bool isStoredInFile() const { return storedInFile; }
  bool getHasParent() const { return hasParent; }
  const std::string& getRootDataSrc() const { return rootDataSrc; }
  int32_t getParentID() const { return ParentID; }
  int32_t getInstanceID() const { return instanceID; }

 private:
  // Takes the next entry of the colour and dash-style cycle.
  void assignLineStyle();

  std::vector<int32_t> childIDs;
  int32_t DataID;
  int32_t RunID;
  std::string RootSource;
  std::string TimeSource;
  std::string DataSource;
  VqArrayPtr DataValues;
  std::string BlockSource;
  std::string ModelSource;
  std::string SignalLabel;
  int32_t TimeDim;
  std::vector<int32_t> SampleDims;
  int32_t PortIndex;
  std::vector<int32_t> Channel;
  std::string Vorn;
  bool visible;
  std::vector<double> LineColor;
  std::string LineDashed;
  bool toleranceInherited;
  bool syncOptionsInherited;
  Tolerance tolerance;
  SyncOptions syncOptions;
  VqArrayPtr MetaData;
  bool storedInFile;
  bool hasParent;
  std::string rootDataSrc;
  int32_t ParentID;
  int32_t instanceID;
};

}  // namespace zeb
