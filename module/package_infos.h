// The package infos of Corvane and Corvane.zeb, which register the module's
// two host classes, Corvane.zeb.SignalRepository and Corvane.zeb.Map.
//
// Each info is built when the host asks for it and handed over; from then on
// the host owns it and deletes it through its virtual destructor.
#pragma once
#include "host/vkesh.h"

// Package info of Corvane. Memory comes from KeshPackageInfo::operator new,
// which may give null; a null info is handed on unchanged.
class CORVANEVKESHPackageInfo : public vkesh::KeshPackageInfo {
 public:
  ~CORVANEVKESHPackageInfo() override;
  // "Corvane".
  const char* getName() const override;
  // Hands a new ZEBVKESHPackageInfo to target.addSubPackage.
  void defineContents(vkesh::KeshPackageTarget& target) override;
};

// Package info of Corvane.zeb.
class ZEBVKESHPackageInfo : public vkesh::KeshPackageInfo {
 public:
  ~ZEBVKESHPackageInfo() override;
  // "zeb".
  const char* getName() const override;
  // Hands a new SignalRepositoryKeshClassInfo to target.addClass, then a new
  // DataMapKeshClassInfo. Raises vkesh::KeshOutOfMemoryException when the
  // host allocator gives no memory for a class info; the repository's, when
  // already handed over, stays registered.
  void defineContents(vkesh::KeshPackageTarget& target) override;
};
