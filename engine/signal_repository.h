// The signal repository: the one process-wide engine object that keeps runs,
// signals, grouping columns and run-level comparison settings, and the
// process-wide state that outlives it (engine/process_state.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "engine/grouping.h"
#include "engine/process_state.h"
#include "engine/records.h"
#include "engine/signal_record.h"
#include "host/vq.h"

namespace zeb {

class SignalRepository;

// The signal tables: one record shared by up to three tables.
typedef boost::unordered_map<std::string, DataPtr> DataBySourceMap;
typedef boost::unordered_map<int32_t, DataPtr> DataByIDMap;
typedef boost::unordered_map<int32_t, std::vector<DataPtr> > DataByRunMap;

// The repository. One instance per process, reached through getInstance();
// not copyable. Every operation raises through throwFromMessageID and a
// failed operation changes nothing unless its comment says otherwise.
class SignalRepository {
 public:
  SignalRepository();
  SignalRepository(const SignalRepository&) = delete;
  SignalRepository& operator=(const SignalRepository&) = delete;

  // ---- instance and process-wide state ------------------------------------
  // The process-wide repository, created empty (writing to file off) when
  // there is none.
  static SignalRepository* getInstance();

  // Forgets the repository and starts the process-wide state over: signal and
  // run counters back to 0, and the data file deleted when one was created in
  // this process (the path is kept). The forgotten repository lets go of its
  // runs and signals (and so of their host arrays) at once, and is destroyed
  // as soon as no host object holds it (see attachHostObject); until then it
  // is an empty shell that no lookup reaches. The line-style counter and the
  // run defaults are left alone. Raises nothing.
  static void reset();

  // A host object of the repository class is made: returns getInstance(),
  // which counts one more host object holding it.
  static SignalRepository* attachHostObject();
  // A host object that attachHostObject gave `repository` goes away. A
  // repository that reset has forgotten is destroyed with its last host
  // object, so that no object is ever left holding a destroyed repository,
  // and no later repository is built at the address a live object holds.
  static void detachHostObject(SignalRepository* repository);

  // The id that the next created run will get (lastRunID() + 1).
  static int32_t getNextRunID();

  // ---- counts ------------------------------------------------------------
  // Number of runs (entries of runInfos) and of signals (entries of dataByID).
  int32_t getRunCount() const;
  int32_t getSignalCount() const;
  // Number of signals of a run; makes an empty signal list for a run that has
  // none. The run is not checked.
  int32_t getRunSignalCount(int32_t runID);

  // ---- data file (data_file.cpp) ----------------------------------------------
  // Creates the data file anew and empty in the host's temporary folder, then
  // switches writing on: every signal record built from now on keeps its
  // values in the file instead of memory. Raises INPUT_MISMATCH "timeseries"
  // when the host names no temporary folder (empty text), FILE_NOT_LOCATED
  // when "tempdir" gives no output or the file cannot be created. A failed
  // call leaves the switch and the recorded path as they were.
  void writeToFile();
  // Switches writing off. The file and what was written to it stay.
  void stopWritingToFile();
  // True while new signals keep their values in the data file.
  bool isWritingToFile() const { return writingToFile; }

  // ---- adding, linking and removing signals (signals.cpp) -------------------
  // Builds a signal in an existing run and enters it in every table; returns
  // its new DataID. Raises NON_EXISTENT "Run ID" (nothing changed) when the
  // run does not exist; INPUT_MISMATCH "timeseries" when writing to file is
  // on and the values cannot be written; NON_EXISTENT "ID" when parentID is
  // not 0 and names no signal. After a failure in building or linking, the
  // new DataID and one line-style step are used up; nothing is indexed.
  // Running out of memory (std::bad_alloc) leaves every table as it was.
  int32_t putData(std::string rootSource, std::string timeSource, std::string dataSource,
                  VqArrayPtr dataValues, std::string blockSource, std::string modelSource,
                  std::string signalLabel, int32_t timeDim, std::vector<int32_t> sampleDims,
                  int32_t portIndex, std::vector<int32_t> channel, std::string vorn,
                  int32_t runID, VqArrayPtr metaData, int32_t parentID, std::string rootDataSrc);

  // Enters a record made by Data::clone, whose RunID the caller has set to
  // runID; the repository takes ownership. Returns its DataID. Raises
  // NON_EXISTENT "Run ID" when the run does not exist (the record is then
  // destroyed).
  int32_t addExistingData(int32_t runID, Data* record);

  // Links child under parent: the child's ParentID becomes parentID and the
  // parent lists the child. Does nothing, silently, when either id names no
  // signal. No other check: a child keeps earlier parents' listings.
  void setParent(int32_t childID, int32_t parentID);

  // Removes a signal from every table. A signal without a parent takes its
  // children (not grandchildren) with it; a child unlinks itself from its
  // parent. Raises NON_EXISTENT "ID" when the id, or the parent of a child,
  // names no signal (nothing changed). Child ids that no longer name a signal
  // are skipped. Whatever can run out of memory happens before the first
  // table changes, so a failed removal leaves every table as it was; the
  // same holds for removeRun, removeEmptyRun and deleteInstanceID.
  void remove(int32_t dataID);

  // The DataSource of a signal; NON_EXISTENT "ID" when the id names none.
  std::string getDataSource(int32_t dataID) const;

  // Erases the first occurrence of the signal's id from its group in each of
  // the four grouping columns; nothing when the id names no signal.
  void unindexColumns(int32_t dataID);

  // ---- signal lookup and per-signal attributes (signals.cpp) ----------------
  // A copy of the record (its host arrays shared with the stored record).
  // NON_EXISTENT "ID" when the id names no signal.
  Data getData(int32_t dataID) const;
  // The stored record itself; edits through it are the repository's.
  // NON_EXISTENT "ID".
  DataPtr getDataPtr(int32_t dataID) const;
  // A copy of the last added record with that DataSource. NON_EXISTENT
  // "Signal source" when none is held under it.
  Data getDataBySource(const std::string& dataSource) const;
  // A copy of the record at 1-based index of the run's signal list.
  // NON_EXISTENT "Run ID" when the run has no signal list (never received a
  // signal), NON_EXISTENT "Index" unless 1 <= index <= the list's length.
  Data getDataByRunIndex(int32_t runID, int32_t index) const;
  // The DataID that getDataByRunIndex finds; same errors.
  int32_t getIDByRunAndIndex(int32_t runID, int32_t index) const;
  // True when the signal belongs to the run. NON_EXISTENT "ID" when the
  // signal id names no signal; the run is not looked up.
  bool isValidSignalID(int32_t runID, int32_t dataID) const;

  // Per-signal attributes; each raises NON_EXISTENT "ID" for an id that
  // names no signal, except getInstanceID, which then returns -1.
  std::string getRootDataSource(int32_t dataID) const;
  int32_t getInstanceID(int32_t dataID) const;
  bool isChild(int32_t dataID) const;
  bool hasChildren(int32_t dataID) const;
  std::vector<int32_t> getChildren(int32_t dataID) const;
  int32_t getParentID(int32_t dataID) const;
  bool getVisible(int32_t dataID) const;
  void setVisible(int32_t dataID, bool visible);
  // Replaces the signal's metadata; copies handed out earlier keep theirs.
  void setMetaData(int32_t dataID, VqArrayPtr metaData);

  // ---- Runs, comparison settings, grouping (runs.cpp, settings.cpp, grouping.cpp) ----

  // -- runs (runs.cpp) --
  // Creates a run for an instance and returns its id (the next run id, used
  // up from here on). Its record takes the name, the host's version text and
  // the host's date. The run gets no signal list and no settings until its
  // first signal. Neither argument is checked; raises only what the record's
  // host calls raise. Running out of memory (std::bad_alloc) leaves the
  // tables and the run counter as they were.
  int32_t createEmptyRun(std::string name, int32_t instanceID);
  // Removes a run with its signals (from every table and grouping column).
  // Its comparison settings stay, for a run that gets the same id again.
  // Links of other runs' signals to removed signals are left as they are.
  // NON_EXISTENT "Run ID" (nothing changed) when the run does not exist.
  void removeRun(int32_t runID);
  // Removes a run as removeRun does; when it is the newest run that run
  // creation handed out (no run was created after it, and its id is 1 or
  // more) its id is given back to the next createEmptyRun. Any other run is
  // removed without giving back its id, so that no live run's id is handed
  // out twice and run ids stay 1 or more. NON_EXISTENT "Run ID" as removeRun.
  void removeEmptyRun(int32_t runID);
  // Removes every run of the instance, in creation order; nothing for an
  // instance without runs. The instance stays known with no runs.
  void deleteInstanceID(int32_t instanceID);
  // Creates a run for `instanceID` with the source run's name (fresh version
  // and date) and a clone of each of the source's signals, in order: new ids
  // and line styles, duplicated values and metadata, the source signals'
  // instance, no links, inherited default settings. Returns the new run id.
  // NON_EXISTENT "Run ID" (no run created) when the source does not exist; a
  // failure while writing a clone to the data file leaves the new run with
  // the signals copied before it.
  int32_t deepCopyRun(int32_t runID, int32_t instanceID);
  // The instance's run ids in creation order (a copy); empty when none.
  std::vector<int32_t> getAllRunIDs(int32_t instanceID) const;
  // The id of the run at 1-based creation position among the runs not
  // removed. INDEX_OUT_OF_BOUNDS unless 1 <= position <= that number.
  int32_t getRunID(int32_t position) const;
  // True when the run exists. Raises nothing.
  bool isValidRunID(int32_t runID) const;
  // Name, version text and creation date of a run, and the setters of name
  // and date. Each raises NON_EXISTENT "Run ID" when the run does not exist,
  // except setDateCreated, which enters a record without name or version for
  // an unknown id (a run with no creation position and no instance).
  std::string getRunName(int32_t runID) const;
  void setRunName(int32_t runID, std::string name);
  std::string getVersion(int32_t runID) const;
  double getDateCreated(int32_t runID) const;
  void setDateCreated(int32_t runID, double date);
  // Keeps the run's name and takes a fresh version text and date from the
  // host. NON_EXISTENT "Run ID" when the run does not exist.
  void updateDateCreated(int32_t runID);

  // -- comparison settings (settings.cpp) --
  // Per-signal field setters: each writes one field of the signal's own
  // record, writes the record's selector where one belongs to the field
  // (toleranceType 0 for absolute/relative, 1 for timeStart..relStep, 2 for
  // fcnCall; syncType 0 for the method, 1 for the custom method) and makes
  // the own record of its kind effective. NON_EXISTENT "ID" (nothing
  // changed) for an unknown signal; INVALID_SYNC / INVALID_INTERP (checked
  // first, nothing changed) for a method number outside its table.
  void setAbsoluteTolerance(double value, int32_t dataID);
  void setRelativeTolerance(double value, int32_t dataID);
  void setTimeStart(double value, int32_t dataID);
  void setTimeEnd(double value, int32_t dataID);
  void setTimeStep(double value, int32_t dataID);
  void setInitAbsTolVal(double value, int32_t dataID);
  void setAbsStep(double value, int32_t dataID);
  void setInitRelTolVal(double value, int32_t dataID);
  void setRelStep(double value, int32_t dataID);
  void setFcnCallTol(std::string value, int32_t dataID);
  void setSyncMethod(int32_t method, int32_t dataID);
  void setInterpMethod(int32_t method, int32_t dataID);
  void setUniformTimeInterval(double value, int32_t dataID);
  void setCustomSyncMethod(std::string value, int32_t dataID);

  // Per-run field setters: the same fields and selectors in the run's record.
  // NON_EXISTENT "Run ID" unless the run has settings (it has had a signal);
  // INVALID_SYNC / INVALID_INTERP for a method number outside its table.
  void setAbsoluteToleranceByRun(double value, int32_t runID);
  void setRelativeToleranceByRun(double value, int32_t runID);
  void setTimeStartByRun(double value, int32_t runID);
  void setTimeEndByRun(double value, int32_t runID);
  void setTimeStepByRun(double value, int32_t runID);
  void setInitAbsTolValByRun(double value, int32_t runID);
  void setAbsStepByRun(double value, int32_t runID);
  void setInitRelTolValByRun(double value, int32_t runID);
  void setRelStepByRun(double value, int32_t runID);
  void setFcnCallTolByRun(std::string value, int32_t runID);
  void setSyncMethodByRun(int32_t method, int32_t runID);
  void setInterpMethodByRun(int32_t method, int32_t runID);
  void setUniformTimeIntervalByRun(double value, int32_t runID);
  void setCustomSyncMethodByRun(std::string value, int32_t runID);

  // Whole-record writes. The signal forms replace the signal's own record
  // and make it effective (NON_EXISTENT "ID"); the run forms replace the
  // run's record (NON_EXISTENT "Run ID"). A synchronisation record whose
  // method numbers are outside their tables raises INVALID_SYNC or
  // INVALID_INTERP. The struct forms check the id, then read the struct
  // (errors of toleranceFromStruct / syncOptionsFromStruct), then store;
  // setSyncOptionsByRun reads the struct before checking the run. A refused
  // call changes nothing.
  void setDataTolerance(const Tolerance& tolerance, int32_t dataID);
  void setDataSyncOptions(const SyncOptions& options, int32_t dataID);
  void setTolerance(const vqArray* tolerance, int32_t dataID);
  void setSyncOptions(const vqArray* options, int32_t dataID);
  void setRunTolerance(const Tolerance& tolerance, int32_t runID);
  void setRunSyncOptions(const SyncOptions& options, int32_t runID);
  void setToleranceByRun(const vqArray* tolerance, int32_t runID);
  void setSyncOptionsByRun(const vqArray* options, int32_t runID);

  // Makes the signal inherit its run's record of that kind again; the own
  // record is kept for the next setter. NON_EXISTENT "ID".
  void resetTolerances(int32_t dataID);
  void resetSyncOptions(int32_t dataID);

  // Copies of the run's records; NON_EXISTENT "Run ID" unless the run has
  // settings.
  Tolerance getRunTolerance(int32_t runID) const;
  SyncOptions getRunSyncOptions(int32_t runID) const;
  // The run's records as new host structs (the caller owns them).
  vqArray* getTolerancesByRun(int32_t runID) const;
  vqArray* getSyncOptionsByRun(int32_t runID) const;
  // The signal's effective records (its own, or its run's while it inherits)
  // as new host structs. NON_EXISTENT "ID" for an unknown signal,
  // NON_EXISTENT "Run ID" when an inheriting signal's run has no settings.
  vqArray* getTolerances(int32_t dataID) const;
  vqArray* getSyncOptions(int32_t dataID) const;

  // -- grouping (grouping.cpp) --
  // Number of groups of a column (GroupColumn): runs listed by creation
  // position for GRUNNAME, distinct names for the others. NON_EXISTENT
  // "Column name" for a column outside 0..4.
  int32_t getGroupCount(int32_t column) const;
  // The name of the group at 1-based index. GRUNNAME: the run name at that
  // creation position, whatever the order. Other columns: the column's names
  // are sorted in place by unsigned bytes (SortOrder: ASC, anything else
  // descending) and stay so. INDEX_OUT_OF_BOUNDS (order untouched) for an
  // index outside the column; NON_EXISTENT "Column name" for a bad column.
  std::string getGroup(int32_t index, int32_t column, int32_t order);
  // The block-path name at 0-based index in its present order.
  // NON_EXISTENT "Index" outside the list.
  std::string getBlkSrcByIndex(int32_t index) const;
  // Number of signals filed under a group of column 1..4. NON_EXISTENT
  // "Column name" for another column, NON_EXISTENT "group name" for an
  // unknown group.
  int32_t getSignalIdCountFromColumn(const std::string& groupName, int32_t column) const;
  // The DataID at 1-based index of a group of column 1..4, in filing order.
  // NON_EXISTENT "Column name", then NON_EXISTENT "Group name", then
  // INDEX_OUT_OF_BOUNDS.
  int32_t getSignalIdFromColumn(int32_t index, const std::string& groupName,
                                int32_t column) const;

 private:
  // The run's stored settings; NON_EXISTENT "Run ID" when it has none.
  Tolerance& runToleranceRecord(int32_t runID);
  SyncOptions& runSyncOptionsRecord(int32_t runID);
  // The group map and name list of column 1..4; NON_EXISTENT "Column name"
  // for any other column.
  const GroupMap& groupMapOf(int32_t column) const;
  std::vector<std::string>& groupNamesOf(int32_t column);

 public:
  // ---- end of runs, comparison settings, grouping ----

 private:
  // Step of putData and addExistingData: enters a built record in the tables
  // and the grouping columns, and makes the run's default comparison records
  // when it has none. Returns the DataID held under dataSource afterwards.
  int32_t addData(const std::string& dataSource, const DataPtr& record,
                  const std::string& blockSource, const std::string& signalLabel,
                  const std::string& modelSource, int32_t runID);
  // Step of remove: removes the children listed by a signal, in link order.
  void removeChildren(int32_t dataID);
  // Creates the data file anew and empty; see writeToFile.
  void createDataFile();
  // The stored record of an existing signal; NON_EXISTENT "ID" otherwise.
  const DataPtr& storedRecord(int32_t dataID) const;
  // The stored record at 1-based index of a run's list; the errors of
  // getDataByRunIndex.
  const DataPtr& runRecordAt(int32_t runID, int32_t index) const;
  // Takes an existing signal out of every table and grouping column, without
  // looking at its links. Never allocates, so it cannot fail part-way.
  void eraseSignal(const DataPtr& record);
  // Swaps every table and grouping column with other's (not the switch of
  // writing to file, nor the host-object count). Never throws.
  void swapContents(SignalRepository& other);

  // The signal last added with each DataSource.
  DataBySourceMap dataBySource;
  // The signal table: a signal id exists exactly when it is a key here.
  DataByIDMap dataByID;
  // Each run's signals in add order; the 1-based run index is the place here.
  DataByRunMap dataByRun;
  // The runs of each instance, in creation order.
  boost::unordered_map<int32_t, std::vector<int32_t> > runsByInstance;
  // The instance of each run.
  boost::unordered_map<int32_t, int32_t> instanceByRun;
  // Grouping column GBLOCKPATH and its names in first-seen (or last sorted)
  // order; a name list never shrinks.
  GroupMap blockPathGroups;
  std::vector<std::string> blockPathGroupNames;
  // Every run id in creation order: run positions and column GRUNNAME.
  std::vector<int32_t> runIDs;
  // Grouping column GDATASOURCE.
  GroupMap dataSourceGroups;
  std::vector<std::string> dataSourceGroupNames;
  // Grouping column GSIGNALNAME.
  GroupMap signalNameGroups;
  std::vector<std::string> signalNameGroupNames;
  // Grouping column GMODEL.
  GroupMap modelGroups;
  std::vector<std::string> modelGroupNames;
  // The run records: a run id is valid exactly when it is a key here.
  boost::unordered_map<int32_t, RunInfo> runInfos;
  // Each run's comparison settings, made from the run defaults when the run
  // receives its first signal; kept when the run is removed.
  boost::unordered_map<int32_t, Tolerance> runTolerances;
  boost::unordered_map<int32_t, SyncOptions> runSyncOptions;
  // True while new signals keep their values in the data file.
  bool writingToFile;
  // Host objects holding this repository (attachHostObject).
  int32_t hostObjects;
};

}  // namespace zeb
