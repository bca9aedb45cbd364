#include "engine/signal_repository.h"

#include <new>

#include "engine/data_file.h"

namespace zeb {

SignalRepository::SignalRepository() : writingToFile(false), hostObjects(0) {}

SignalRepository* SignalRepository::getInstance() {
  if (currentRepository() == nullptr) {
    SignalRepository* repository = new SignalRepository();
    repository->writingToFile = false;
    setCurrentRepository(repository);
  }
  return currentRepository();
}

void SignalRepository::reset() {
  resetIdCounters();
  removeDataFile();
  SignalRepository* const forgotten = currentRepository();
  setCurrentRepository(nullptr);
  if (forgotten == nullptr) return;
  if (forgotten->hostObjects == 0) {
    delete forgotten;
    return;
  }
  // Host objects still hold it (they answer INVALID_OBJ from now on): its
  // contents go now, the shell with the last of them.
  SignalRepository empty;  // its tables take no memory before their first entry
  forgotten->swapContents(empty);
  try {
    retireRepository(forgotten);
  } catch (const std::bad_alloc&) {
    // Off the list the shell still goes with its last host object; reset
    // raises nothing, as "clean" has already deleted its host object.
  }
}

SignalRepository* SignalRepository::attachHostObject() {
  SignalRepository* const repository = getInstance();
  ++repository->hostObjects;
  return repository;
}

void SignalRepository::detachHostObject(SignalRepository* repository) {
  if (repository == nullptr) return;
  --repository->hostObjects;
  if (repository == currentRepository() || repository->hostObjects > 0) return;
  dropRetiredRepository(repository);
  delete repository;
}

void SignalRepository::swapContents(SignalRepository& other) {
  dataBySource.swap(other.dataBySource);
  dataByID.swap(other.dataByID);
  dataByRun.swap(other.dataByRun);
  runsByInstance.swap(other.runsByInstance);
  instanceByRun.swap(other.instanceByRun);
  blockPathGroups.swap(other.blockPathGroups);
  blockPathGroupNames.swap(other.blockPathGroupNames);
  runIDs.swap(other.runIDs);
  dataSourceGroups.swap(other.dataSourceGroups);
  dataSourceGroupNames.swap(other.dataSourceGroupNames);
  signalNameGroups.swap(other.signalNameGroups);
  signalNameGroupNames.swap(other.signalNameGroupNames);
  modelGroups.swap(other.modelGroups);
  modelGroupNames.swap(other.modelGroupNames);
  runInfos.swap(other.runInfos);
  runTolerances.swap(other.runTolerances);
  runSyncOptions.swap(other.runSyncOptions);
}

int32_t SignalRepository::getNextRunID() { return lastRunID() + 1; }

int32_t SignalRepository::getRunCount() const { return static_cast<int32_t>(runInfos.size()); }

int32_t SignalRepository::getSignalCount() const { return static_cast<int32_t>(dataByID.size()); }

int32_t SignalRepository::getRunSignalCount(int32_t runID) {
  return static_cast<int32_t>(dataByRun[runID].size());
}

}  // namespace zeb
