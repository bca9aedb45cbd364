// The common base of method objects on host memory, and the building of
// method signatures from type names.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/vkesh.h"

namespace zeb {

// A method object: the host name of one method, its signature, and (in each
// derived class) the invoke that carries out one call. The object owns its
// signature. After registration the host owns the object and deletes it
// through the virtual destructor.
//
// Memory comes from the host allocator: operator new takes zero-filled memory
// with huCalloc(size, 1) and throws vkesh::KeshOutOfMemoryException when there
// is none; operator delete returns it with huFree. When a constructor throws,
// the new-expression hands the memory back through that operator delete.
class ZEBKeshMethodInfo : public vkesh::KeshMethodInfo {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  // The host name is copied. The signature stays null until the derived
  // constructor stores the one it built with createSignature.
  explicit ZEBKeshMethodInfo(const char* hostName);
  // Deletes the signature, when there is one, exactly once.
  ~ZEBKeshMethodInfo() override;

  ZEBKeshMethodInfo(const ZEBKeshMethodInfo&) = delete;
  ZEBKeshMethodInfo& operator=(const ZEBKeshMethodInfo&) = delete;

  // The host name given to the constructor.
  const char* getName() const override;
  // The method's signature; the method object keeps ownership.
  vkesh::KeshMethodSignature* getSignature() const override;

 protected:
  vkesh::KeshString name;
  vkesh::KeshMethodSignature* signature;
};

// A new signature that the caller owns: the input type names in order (the
// variable-inputs flag after them, when set), then the output type names in
// order (then the variable-outputs flag). A count of 0 adds nothing. When one
// of the host's signature operations throws, the half-built signature is
// deleted and the exception passes on.
vkesh::KeshMethodSignature* createSignature(const char* const* inputTypes, std::size_t inputCount,
                                            const char* const* outputTypes, std::size_t outputCount,
                                            bool variableInputs, bool variableOutputs);

}  // namespace zeb
