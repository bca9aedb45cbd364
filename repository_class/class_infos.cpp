/*
 * Gives the host the repository class's name, descriptions and method list, and hooks that tie
 * each host object to the shared engine. The host calls createInstance when an object is made and
 * destroyInstance when it goes.
 */
#include "repository_class/class_infos.h"

#include "engine/signal_repository.h"
#include "repository_class/repository_methods.h"

namespace zeb {

// ---- Corvane.zeb.SignalRepository ------------------------------------------------------

SignalRepositoryKeshClassInfo::~SignalRepositoryKeshClassInfo() {}

const char* SignalRepositoryKeshClassInfo::getName() const { return "SignalRepository"; }

const char* SignalRepositoryKeshClassInfo::getDescription() const {
  return "Corvane ZEB Data container";
}

const char* SignalRepositoryKeshClassInfo::getDetailedDescription() const {
  return "Corvane ZEB Data Container";
}

void SignalRepositoryKeshClassInfo::defineMethods(vkesh::KeshMethodTarget& target) {
  registerRepositoryMethods(target);
}

void* SignalRepositoryKeshClassInfo::createInstance(void* /*context*/, int32_t /*argc*/,
                                                    ArgumentSlot* /*argv*/) {
  // The result of attachHostObject is the object's native pointer. lookupRepository later compares
  // that pointer with currentRepository.
  return SignalRepository::attachHostObject();
}

void SignalRepositoryKeshClassInfo::destroyInstance(void* /*unused*/, void* native) {
  SignalRepository::detachHostObject(static_cast<SignalRepository*>(native));
}

}  // namespace zeb
