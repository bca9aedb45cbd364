// Runs of the signal repository: creation, removal, copying and the run record.
#include <algorithm>
#include <utility>

#include "engine/labels.h"
#include "engine/raise.h"
#include "engine/rollback.h"
#include "engine/signal_repository.h"
#include "errors/errors.h"

namespace zeb {

namespace {

// Erases the first occurrence of value from list, when it is listed.
void eraseFirst(std::vector<int32_t>& list, int32_t value) {
  const std::vector<int32_t>::iterator it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

}  // namespace

int32_t SignalRepository::createEmptyRun(std::string name, int32_t instanceID) {
  // The record asks the host for its version and date first: when that
  // fails, no id is taken and nothing changes.
  RunInfo info(name);
  const int32_t runID = lastRunID() + 1;
  // The run enters each table in turn; when memory runs out part-way, the
  // tables that took it give it back and the id is not used up.
  bool committed = false;
  const MapAssignment<boost::unordered_map<int32_t, RunInfo> > record(committed, runInfos, runID,
                                                                      info);
  const VectorAppend<int32_t> position(committed, runIDs, runID);
  const ListAppend<boost::unordered_map<int32_t, std::vector<int32_t> > > ofInstance(
      committed, runsByInstance, instanceID, runID);
  const MapAssignment<boost::unordered_map<int32_t, int32_t> > instance(committed, instanceByRun,
                                                                        runID, instanceID);
  takeNextRunID();
  committed = true;
  return runID;
}

void SignalRepository::removeRun(int32_t runID) {
  if (runInfos.find(runID) == runInfos.end()) raiseNonExistent(labels::kRunId);

  const DataByRunMap::iterator signals = dataByRun.find(runID);
  if (signals != dataByRun.end()) {
    for (std::size_t i = 0; i < signals->second.size(); ++i) {
      const DataPtr& record = signals->second[i];
      const int32_t dataID = record->getDataID();
      unindexColumns(dataID);
      dataBySource.erase(record->getDataSource());
      dataByID.erase(dataID);
    }
    dataByRun.erase(signals);
  }
  runInfos.erase(runID);
  eraseFirst(runIDs, runID);

  const boost::unordered_map<int32_t, int32_t>::iterator instance = instanceByRun.find(runID);
  if (instance != instanceByRun.end()) {
    const int32_t instanceID = instance->second;
    instanceByRun.erase(instance);
    const boost::unordered_map<int32_t, std::vector<int32_t> >::iterator runs =
        runsByInstance.find(instanceID);
    if (runs != runsByInstance.end()) eraseFirst(runs->second, runID);
  }
  // runTolerances and runSyncOptions keep the run's entries.
}

void SignalRepository::removeEmptyRun(int32_t runID) {
  // Only the newest id that run creation handed out can be given back:
  // lowering the counter after removing an older run would hand out the id
  // of a live run again, and a run entered under 0 or below (setDateCreated)
  // must not turn the counter back to ids below 1.
  const bool newest = runID > 0 && runID == lastRunID();
  removeRun(runID);
  if (newest) giveBackNewestRunID();
}

void SignalRepository::deleteInstanceID(int32_t instanceID) {
  const boost::unordered_map<int32_t, std::vector<int32_t> >::const_iterator runs =
      runsByInstance.find(instanceID);
  if (runs == runsByInstance.end()) return;
  // Copied before the first removal, which changes the list; nothing after
  // it allocates.
  const std::vector<int32_t> ids = runs->second;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (isValidRunID(ids[i])) removeRun(ids[i]);
  }
}

int32_t SignalRepository::deepCopyRun(int32_t runID, int32_t instanceID) {
  const std::string name = getRunName(runID);
  const int32_t copyID = createEmptyRun(name, instanceID);
  const int32_t count = getRunSignalCount(runID);
  for (int32_t position = 1; position <= count; ++position) {
    const Data source = getDataByRunIndex(runID, position);
    Data* copy = source.clone(writingToFile);
    copy->setRunID(copyID);
    addExistingData(copyID, copy);
  }
  return copyID;
}

std::vector<int32_t> SignalRepository::getAllRunIDs(int32_t instanceID) const {
  const boost::unordered_map<int32_t, std::vector<int32_t> >::const_iterator runs =
      runsByInstance.find(instanceID);
  if (runs == runsByInstance.end()) return std::vector<int32_t>();
  return runs->second;
}

int32_t SignalRepository::getRunID(int32_t position) const {
  if (position < 1 || static_cast<std::size_t>(position) > runIDs.size()) {
    ZEB::zeb::INDEX_OUT_OF_BOUNDS id;
    throwFromMessageID(id);
  }
  return runIDs[static_cast<std::size_t>(position) - 1];
}

bool SignalRepository::isValidRunID(int32_t runID) const {
  return runInfos.find(runID) != runInfos.end();
}

std::string SignalRepository::getRunName(int32_t runID) const {
  const boost::unordered_map<int32_t, RunInfo>::const_iterator run = runInfos.find(runID);
  if (run == runInfos.end()) raiseNonExistent(labels::kRunId);
  return run->second.name;
}

void SignalRepository::setRunName(int32_t runID, std::string name) {
  const boost::unordered_map<int32_t, RunInfo>::iterator run = runInfos.find(runID);
  if (run == runInfos.end()) raiseNonExistent(labels::kRunId);
  run->second.name = name;
}

std::string SignalRepository::getVersion(int32_t runID) const {
  const boost::unordered_map<int32_t, RunInfo>::const_iterator run = runInfos.find(runID);
  if (run == runInfos.end()) raiseNonExistent(labels::kRunId);
  return run->second.version;
}

double SignalRepository::getDateCreated(int32_t runID) const {
  const boost::unordered_map<int32_t, RunInfo>::const_iterator run = runInfos.find(runID);
  if (run == runInfos.end()) raiseNonExistent(labels::kRunId);
  return run->second.dateCreated;
}

void SignalRepository::setDateCreated(int32_t runID, double date) {
  runInfos[runID].dateCreated = date;
}

void SignalRepository::updateDateCreated(int32_t runID) {
  RunInfo refreshed(getRunName(runID));
  // Moved in whole: no half-refreshed record when memory runs out.
  runInfos[runID] = std::move(refreshed);
}

}  // namespace zeb
