#include "repository_class/class_infos.h"

#include "engine/signal_repository.h"
#include "host/exceptions.h"
#include "host/hu.h"
#include "map_class/data_map_wrapper.h"
#include "repository_class/repository_methods.h"

namespace zeb {

// ---- the shape of both class infos -------------------------------------------------

void* ZEBKeshClassInfo::operator new(std::size_t size) {
  void* memory = huCalloc(size, 1);
  if (memory == nullptr) throw vkesh::KeshOutOfMemoryException();
  return memory;
}

void ZEBKeshClassInfo::operator delete(void* p) noexcept { huFree(p); }

bool ZEBKeshClassInfo::classQueryA() const { return true; }
bool ZEBKeshClassInfo::classQueryB(vkesh::KeshNameID /*name*/) const { return false; }
bool ZEBKeshClassInfo::classQueryC(vkesh::KeshNameID /*name*/) const { return false; }
bool ZEBKeshClassInfo::classQueryD() const { return true; }
bool ZEBKeshClassInfo::classQueryE() const { return false; }
bool ZEBKeshClassInfo::classQueryF() const { return false; }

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
  return SignalRepository::getInstance();
}

void SignalRepositoryKeshClassInfo::destroyInstance(void* /*unused*/, void* /*native*/) {}

}  // namespace zeb

// ---- Corvane.zeb.Map (names and queries; methods and instances in map_class/) --------

DataMapKeshClassInfo::~DataMapKeshClassInfo() {}

const char* DataMapKeshClassInfo::getName() const { return "Map"; }

const char* DataMapKeshClassInfo::getDescription() const { return "Corvane ZEB Map Container"; }

const char* DataMapKeshClassInfo::getDetailedDescription() const {
  return "Corvane ZEB Map Container";
}

void DataMapKeshClassInfo::destroyInstance(void* /*unused*/, void* native) {
  delete static_cast<DataMapWrapper*>(native);
}

// ---- packages --------------------------------------------------------------------------

CORVANEVKESHPackageInfo::~CORVANEVKESHPackageInfo() {}

const char* CORVANEVKESHPackageInfo::getName() const { return "Corvane"; }

void CORVANEVKESHPackageInfo::defineContents(vkesh::KeshPackageTarget& target) {
  // A null from the host's allocator is handed on unchanged.
  target.addSubPackage(new ZEBVKESHPackageInfo());
}

ZEBVKESHPackageInfo::~ZEBVKESHPackageInfo() {}

const char* ZEBVKESHPackageInfo::getName() const { return "zeb"; }

void ZEBVKESHPackageInfo::defineContents(vkesh::KeshPackageTarget& target) {
  // The repository class is handed over before the map's info is allocated.
  target.addClass(new zeb::SignalRepositoryKeshClassInfo());
  target.addClass(new DataMapKeshClassInfo());
}
