// The class info of the host class Corvane.zeb.SignalRepository.
#pragma once
#include <cstdint>

#include "host/vkesh.h"
#include "invoke/class_info.h"

namespace zeb {

// The full host name of the repository class, as signatures and host objects
// name it.
constexpr const char kRepositoryClassName[] = "Corvane.zeb.SignalRepository";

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
  // The process-wide engine (SignalRepository::attachHostObject): every host
  // object of the class shares it. The arguments are not used.
  void* createInstance(void* context, int32_t argc, ArgumentSlot* argv) override;
  // The host object lets go of its engine (SignalRepository::detachHostObject);
  // an engine forgotten by "clean" is destroyed with its last host object.
  void destroyInstance(void* unused, void* native) override;
};

}  // namespace zeb

