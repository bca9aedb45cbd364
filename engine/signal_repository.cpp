#include "engine/signal_repository.h"

#include "engine/data_file.h"

namespace zeb {

namespace {

// Repositories forgotten by reset. Host objects made before a reset may
// still use them, so they are kept (never destroyed) for the life of the
// process; the list itself is never destroyed either.
std::vector<SignalRepository*>& retiredRepositories() {
  static std::vector<SignalRepository*>* retired = new std::vector<SignalRepository*>();
  return *retired;
}

}  // namespace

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
  if (currentRepository() != nullptr) retiredRepositories().push_back(currentRepository());
  setCurrentRepository(nullptr);
}

int32_t SignalRepository::getNextRunID() { return lastRunID() + 1; }

int32_t SignalRepository::getRunCount() const { return static_cast<int32_t>(runInfos.size()); }

int32_t SignalRepository::getSignalCount() const { return static_cast<int32_t>(dataByID.size()); }

int32_t SignalRepository::getRunSignalCount(int32_t runID) {
  return static_cast<int32_t>(dataByRun[runID].size());
}

}  // namespace zeb
