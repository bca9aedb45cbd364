#include "invoke/class_info.h"

#include "host/exceptions.h"
#include "host/hu.h"

namespace zeb {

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

}  // namespace zeb
