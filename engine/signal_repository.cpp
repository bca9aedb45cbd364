#include "engine/signal_repository.h"

#include "engine/data_file.h"

namespace zeb {

SignalRepository::SignalRepository() : writingToFile(false) {}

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
  if (currentRepository() != nullptr) retireRepository(currentRepository());
  setCurrentRepository(nullptr);
}

int32_t SignalRepository::getNextRunID() { return lastRunID() + 1; }

int32_t SignalRepository::getRunCount() const { return static_cast<int32_t>(runInfos.size()); }

int32_t SignalRepository::getSignalCount() const { return static_cast<int32_t>(dataByID.size()); }

int32_t SignalRepository::getRunSignalCount(int32_t runID) {
  return static_cast<int32_t>(dataByRun[runID].size());
}

}  // namespace zeb
