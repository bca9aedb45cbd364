#include "module/package_infos.h"

#include "map_class/map_class_info.h"
#include "repository_class/class_infos.h"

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
