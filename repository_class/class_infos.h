// The package infos of Corvane and Corvane.zeb, and the class infos of the
// module's two host classes, Corvane.zeb.SignalRepository and Corvane.zeb.Map.
//
// The module keeps no registration state: each info is built when the host
// asks for it and handed over; from then on the host owns it and deletes it
// through its virtual destructor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/vkesh.h"

namespace zeb {

// The full host name of the repository class, as signatures and host objects
// name it.
constexpr const char kRepositoryClassName[] = "Corvane.zeb.SignalRepository";

// The shape that both class infos share: memory from the host allocator and
// the six class queries. A derived class info supplies its name, its
// descriptions, its methods and its instances.
//
// operator new takes zero-filled memory with huCalloc(size, 1) and throws
// vkesh::KeshOutOfMemoryException when there is none; operator delete returns
// it with huFree.
class ZEBKeshClassInfo : public vkesh::KeshClassInfo {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  ZEBKeshClassInfo() = default;
  ZEBKeshClassInfo(const ZEBKeshClassInfo&) = delete;
  ZEBKeshClassInfo& operator=(const ZEBKeshClassInfo&) = delete;

  // The six class queries answer at once, from no state: A and D true, the
  // others false whatever name B and C receive.
  bool classQueryA() const override;
  bool classQueryB(vkesh::KeshNameID name) const override;
  bool classQueryC(vkesh::KeshNameID name) const override;
  bool classQueryD() const override;
  bool classQueryE() const override;
  bool classQueryF() const override;
};

// Class info of Corvane.zeb.SignalRepository.
class SignalRepositoryKeshClassInfo : public ZEBKeshClassInfo {
 public:
  ~SignalRepositoryKeshClassInfo() override;
  // "SignalRepository".
  const char* getName() const override;
  // "Corvane ZEB Data container" and "Corvane ZEB Data Container".
  const char* getDescription() const override;
  const char* getDetailedDescription() const override;
  // Builds the class's 81 method objects and hands each to target.addMethod,
  // in registration order. Raises vkesh::KeshOutOfMemoryException when the
  // host allocator gives no memory for one; those handed over before stay
  // registered and the rest are not built.
  void defineMethods(vkesh::KeshMethodTarget& target) override;
  // The process-wide engine (SignalRepository::getInstance): every host object
  // of the class shares it. The arguments are not used.
  void* createInstance(void* context, int32_t argc, ArgumentSlot* argv) override;
  // Does nothing: the engine outlives every host object.
  void destroyInstance(void* unused, void* native) override;
};

}  // namespace zeb

// Class info of Corvane.zeb.Map. Its method definition and instance creation
// belong to the map host class (map_class/).
class DataMapKeshClassInfo : public zeb::ZEBKeshClassInfo {
 public:
  ~DataMapKeshClassInfo() override;
  // "Map".
  const char* getName() const override;
  // "Corvane ZEB Map Container", both.
  const char* getDescription() const override;
  const char* getDetailedDescription() const override;
  // Builds the class's 13 method objects and hands each to target.addMethod.
  void defineMethods(vkesh::KeshMethodTarget& target) override;
  // A new DataMapWrapper holding the default map. Raises
  // vkesh::KeshOutOfMemoryException when the host allocator gives no memory
  // for the wrapper or its map. The arguments are not used.
  void* createInstance(void* context, int32_t argc, ArgumentSlot* argv) override;
  // Deletes the DataMapWrapper `native` through its virtual destructor; a
  // null native object is ignored.
  void destroyInstance(void* unused, void* native) override;
};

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
