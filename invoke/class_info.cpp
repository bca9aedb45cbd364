/*
 * Sends the class info's allocation and release through the host-memory helpers, and gives the six
 * class queries fixed answers that read no object state. Because allocateOnHost throws rather than
 * returning null, a class info with no memory behind it never reaches its constructor.
 */
#include "invoke/class_info.h"

#include "invoke/host_memory.h"

namespace zeb {

void* ZEBKeshClassInfo::operator new(std::size_t size) { return allocateOnHost(size); }

void ZEBKeshClassInfo::operator delete(void* p) noexcept { freeOnHost(p); }

bool ZEBKeshClassInfo::classQueryA() const { return true; }
bool ZEBKeshClassInfo::classQueryB(vkesh::KeshNameID /*name*/) const { return false; }
bool ZEBKeshClassInfo::classQueryC(vkesh::KeshNameID /*name*/) const { return false; }
bool ZEBKeshClassInfo::classQueryD() const { return true; }
bool ZEBKeshClassInfo::classQueryE() const { return false; }
bool ZEBKeshClassInfo::classQueryF() const { return false; }

}  // namespace zeb
