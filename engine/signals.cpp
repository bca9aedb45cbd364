// Adding, linking, removing and looking up signals.
#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "engine/labels.h"
#include "engine/raise.h"
#include "engine/rollback.h"
#include "engine/signal_repository.h"

namespace zeb {

namespace {

// Erases the first occurrence of a signal id from a group; names stay.
void unfileFromColumn(GroupMap& groups, const std::string& name, int32_t dataID) {
  GroupMap::iterator it = groups.find(name);
  // A missing group or a missing id is not an error: the function returns and nothing changes.
  if (it == groups.end()) return;
  std::vector<int32_t>& ids = it->second;
  std::vector<int32_t>::iterator at = std::find(ids.begin(), ids.end(), dataID);
  if (at != ids.end()) ids.erase(at);
}

}  // namespace

// Every id-based accessor goes through here, so an unknown id raises NON_EXISTENT with the id
// label instead of giving null. The returned reference points into dataByID and is good only until
// that entry is erased.
const DataPtr& SignalRepository::storedRecord(int32_t dataID) const {
  DataByIDMap::const_iterator it = dataByID.find(dataID);
  if (it == dataByID.end()) raiseNonExistent(labels::kId);
  return it->second;
}

int32_t SignalRepository::putData(std::string rootSource, std::string timeSource,
                                  std::string dataSource, VqArrayPtr dataValues,
                                  std::string blockSource, std::string modelSource,
                                  std::string signalLabel, int32_t timeDim,
                                  std::vector<int32_t> sampleDims, int32_t portIndex,
                                  std::vector<int32_t> channel, std::string vorn, int32_t runID,
                                  VqArrayPtr metaData, int32_t parentID, std::string rootDataSrc) {
  // The run must already exist; nothing is built or linked before this check passes.
  if (runInfos.find(runID) == runInfos.end()) raiseNonExistent(labels::kRunId);
  boost::unordered_map<int32_t, int32_t>::const_iterator instance = instanceByRun.find(runID);
  // A run with no instance entry gives its records instance -1.
  const int32_t instanceID = instance == instanceByRun.end() ? -1 : instance->second;

  // dataSource, blockSource, modelSource and signalLabel are copied, not moved, because addData
  // receives them below; the rest is moved. The record takes the current writingToFile flag, so
  // signals added between writeToFile and stopWritingToFile carry it.
  const DataPtr record = boost::make_shared<Data>(
      std::move(rootSource), std::move(timeSource), dataSource, std::move(dataValues), blockSource,
      modelSource, signalLabel, timeDim, std::move(sampleDims), portIndex, std::move(channel),
      std::move(vorn), runID, std::move(metaData), writingToFile, std::move(rootDataSrc),
      instanceID);
  DataPtr parent;
  // parentID 0 means no parent. Any other id must name a stored record, or NON_EXISTENT is raised
  // before the new record is filed anywhere.
  if (parentID != 0) {
    DataByIDMap::iterator found = dataByID.find(parentID);
    if (found == dataByID.end()) raiseNonExistent(labels::kId);
    parent = found->second;
    // The link is made on both sides before indexing, so the catch below must undo the parent's
    // half if indexing throws.
    parent->addChild(record->getDataID());
    record->setParentLink(parentID);
  }
  try {
    return addData(dataSource, record, blockSource, signalLabel, modelSource, runID);
  } catch (...) {
    // Out of memory while indexing: the parent forgets the child that never
    // came to be (its id is new, so it is listed once, last).
    if (parent) parent->removeChild(record->getDataID());
    throw;
  }
}

// Files one record under its source, its four group names, its id and its run. It also gives the
// run tolerance and sync-option entries from the repository defaults, but only if the run had
// none.
int32_t SignalRepository::addData(const std::string& dataSource, const DataPtr& record,
                                  const std::string& blockSource, const std::string& signalLabel,
                                  const std::string& modelSource, int32_t runID) {
  const int32_t dataID = record->getDataID();
  // Every table takes the record in turn; when memory runs out part-way, the
  // tables that took it give it back, and the signal is nowhere.
  bool committed = false;
  const MapAssignment<DataBySourceMap> bySource(committed, dataBySource, dataSource, record);
  const ListAppend<GroupMap> blockPath(committed, blockPathGroups, blockSource, dataID,
                                       &blockPathGroupNames);
  const ListAppend<GroupMap> bySourceName(committed, dataSourceGroups, dataSource, dataID,
                                          &dataSourceGroupNames);
  const ListAppend<GroupMap> bySignalName(committed, signalNameGroups, signalLabel, dataID,
                                          &signalNameGroupNames);
  const ListAppend<GroupMap> byModel(committed, modelGroups, modelSource, dataID, &modelGroupNames);
  const InsertionIfAbsent<boost::unordered_map<int32_t, Tolerance> > tolerance(
      committed, runTolerances, runID, defaultRunTolerance);
  const InsertionIfAbsent<boost::unordered_map<int32_t, SyncOptions> > syncOptions(
      committed, runSyncOptions, runID, defaultRunSyncOptions);
  const MapAssignment<DataByIDMap> byID(committed, dataByID, dataID, record);
  const ListAppend<DataByRunMap> byRun(committed, dataByRun, runID, record);
  // Set only after the last guard is built, so the guards keep their changes when they go out of
  // scope on return.
  committed = true;
  return dataID;
}

// Files a record made elsewhere; its texts come from the record itself, and no parent link is made
// here.
int32_t SignalRepository::addExistingData(int32_t runID, Data* record) {
  // Ownership passes to held first, so the record is released if the run check below raises.
  DataPtr held(record);
  if (runInfos.find(runID) == runInfos.end()) raiseNonExistent(labels::kRunId);
  return addData(held->getDataSource(), held, held->getBlockSource(), held->getSignalLabel(),
                 held->getModelSource(), runID);
}

void SignalRepository::setParent(int32_t childID, int32_t parentID) {
  DataByIDMap::iterator child = dataByID.find(childID);
  DataByIDMap::iterator parent = dataByID.find(parentID);
  // Unlike the lookups below, an unknown child or parent is ignored silently instead of raised.
  if (child == dataByID.end() || parent == dataByID.end()) return;
  parent->second->addChild(childID);
  child->second->setParentLink(parentID);
}

void SignalRepository::remove(int32_t dataID) {
  // A copy of the shared pointer, not the reference storedRecord returns, because eraseSignal
  // removes the map entry that the reference points into.
  const DataPtr record = storedRecord(dataID);
  // A top-level record takes its children with it; a child is only unhooked from its parent, which
  // stays. A missing parent raises NON_EXISTENT before anything is erased.
  if (!record->getHasParent()) {
    if (!record->hasNoChildren()) removeChildren(dataID);
  } else {
    storedRecord(record->getParentID())->removeChild(dataID);
  }
  eraseSignal(record);
}

void SignalRepository::removeChildren(int32_t dataID) {
  // The one allocation of a removal, made before anything changes: the list
  // is copied because the loop changes the records that list children.
  const std::vector<int32_t> children = storedRecord(dataID)->getChildIDs();
  for (std::vector<int32_t>::const_iterator it = children.begin(); it != children.end(); ++it) {
    DataByIDMap::iterator child = dataByID.find(*it);
    // A child removed earlier (with its run, or listed twice) is skipped.
    if (child == dataByID.end()) continue;
    // Copied for the same reason as in remove: eraseSignal erases the entry that child points to.
    const DataPtr record = child->second;
    // A child linked under another parent since may outlive that parent;
    // it goes with this one all the same.
    DataByIDMap::iterator parent = dataByID.find(record->getParentID());
    if (parent != dataByID.end()) parent->second->removeChild(*it);
    eraseSignal(record);
  }
}

// Lookups and erasures only: the record's texts are read by reference.
void SignalRepository::eraseSignal(const DataPtr& record) {
  // unindexColumns finds the record through dataByID, so it must run before the id entry is erased
  // at the end.
  const int32_t dataID = record->getDataID();
  unindexColumns(dataID);
  // The run list is searched by pointer, so only this record goes, even if another record of the
  // run has the same texts.
  DataByRunMap::iterator run = dataByRun.find(record->getRunID());
  if (run != dataByRun.end()) {
    std::vector<DataPtr>& list = run->second;
    std::vector<DataPtr>::iterator at = std::find(list.begin(), list.end(), record);
    if (at != list.end()) list.erase(at);
  }
  dataBySource.erase(record->getDataSource());
  dataByID.erase(dataID);
}

// Reads the four group names from the stored record and unfiles the id from each group table. An
// id not in dataByID leaves every group untouched.
void SignalRepository::unindexColumns(int32_t dataID) {
  DataByIDMap::const_iterator it = dataByID.find(dataID);
  if (it == dataByID.end()) return;
  const Data& record = *it->second;
  unfileFromColumn(blockPathGroups, record.getBlockSource(), dataID);
  unfileFromColumn(dataSourceGroups, record.getDataSource(), dataID);
  unfileFromColumn(signalNameGroups, record.getSignalLabel(), dataID);
  unfileFromColumn(modelGroups, record.getModelSource(), dataID);
}

std::string SignalRepository::getDataSource(int32_t dataID) const {
  return storedRecord(dataID)->getDataSource();
}

// getData hands back a copy of the record; getDataPtr below shares the stored one, so a change
// made through it reaches the repository.
Data SignalRepository::getData(int32_t dataID) const { return *storedRecord(dataID); }

DataPtr SignalRepository::getDataPtr(int32_t dataID) const { return storedRecord(dataID); }

// The source lookup raises with the signal-source label, not the id label.
Data SignalRepository::getDataBySource(const std::string& dataSource) const {
  DataBySourceMap::const_iterator it = dataBySource.find(dataSource);
  if (it == dataBySource.end()) raiseNonExistent(labels::kSignalSource);
  return *it->second;
}

const DataPtr& SignalRepository::runRecordAt(int32_t runID, int32_t index) const {
  DataByRunMap::const_iterator run = dataByRun.find(runID);
  if (run == dataByRun.end()) raiseNonExistent(labels::kRunId);
  const std::vector<DataPtr>& list = run->second;
  // index is 1-based: in a run of three signals, index 1 gives list[0] and index 3 gives list[2],
  // while 0, 4 or a negative index raise NON_EXISTENT with the index label. The cast to size_t
  // runs only after the lower-bound check, so a negative index never wraps.
  if (index < 1 || static_cast<std::size_t>(index) > list.size()) raiseNonExistent(labels::kIndex);
  return list[static_cast<std::size_t>(index) - 1];
}

Data SignalRepository::getDataByRunIndex(int32_t runID, int32_t index) const {
  return *runRecordAt(runID, index);
}

int32_t SignalRepository::getIDByRunAndIndex(int32_t runID, int32_t index) const {
  return runRecordAt(runID, index)->getDataID();
}

// An unknown dataID raises instead of giving false; false means the record belongs to another run.
bool SignalRepository::isValidSignalID(int32_t runID, int32_t dataID) const {
  return storedRecord(dataID)->getRunID() == runID;
}

std::string SignalRepository::getRootDataSource(int32_t dataID) const {
  return storedRecord(dataID)->getRootDataSrc();
}

// The one lookup here that does not raise: an unknown id gives -1, the same value putData stores
// for a run without an instance.
int32_t SignalRepository::getInstanceID(int32_t dataID) const {
  DataByIDMap::const_iterator it = dataByID.find(dataID);
  return it == dataByID.end() ? -1 : it->second->getInstanceID();
}

bool SignalRepository::isChild(int32_t dataID) const { return storedRecord(dataID)->getHasParent(); }

bool SignalRepository::hasChildren(int32_t dataID) const {
  return !storedRecord(dataID)->hasNoChildren();
}

std::vector<int32_t> SignalRepository::getChildren(int32_t dataID) const {
  return storedRecord(dataID)->getChildIDs();
}

int32_t SignalRepository::getParentID(int32_t dataID) const {
  return storedRecord(dataID)->getParentID();
}

bool SignalRepository::getVisible(int32_t dataID) const { return storedRecord(dataID)->getVisible(); }

// Visibility and metadata are changed in place on the stored record, so holders of a pointer from
// getDataPtr see the change.
void SignalRepository::setVisible(int32_t dataID, bool visible) {
  storedRecord(dataID)->setVisible(visible);
}

void SignalRepository::setMetaData(int32_t dataID, VqArrayPtr metaData) {
  storedRecord(dataID)->setMetaData(metaData);
}

}  // namespace zeb
