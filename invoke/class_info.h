// The base of the class infos of both host classes.
//
// The module keeps no registration state: each info is built when the host
// asks for it and handed over; from then on the host owns it and deletes it
// through its virtual destructor.
#pragma once
#include <cstddef>

#include "host/vkesh.h"

namespace zeb {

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

}  // namespace zeb
