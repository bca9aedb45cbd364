/*
 * Implements the method-object base: allocation on host memory, ownership of the signature, and
 * createSignature, which derived constructors call to build that signature from arrays of type
 * names. The signature is assembled completely before anyone receives it, so a method object holds
 * either null or a finished signature, and the destructor deletes whichever it holds.
 */
#include "invoke/method_base.h"

#include <memory>

#include "invoke/host_memory.h"

namespace zeb {

void* ZEBKeshMethodInfo::operator new(std::size_t size) { return allocateOnHost(size); }

void ZEBKeshMethodInfo::operator delete(void* p) noexcept { freeOnHost(p); }

ZEBKeshMethodInfo::ZEBKeshMethodInfo(const char* hostName) : name(hostName), signature(nullptr) {}

ZEBKeshMethodInfo::~ZEBKeshMethodInfo() {
  // Deleting null does nothing, so an object whose derived constructor never stored a signature is
  // destroyed without harm.
  delete signature;
  signature = nullptr;
}

const char* ZEBKeshMethodInfo::getName() const { return name.c_str(); }

vkesh::KeshMethodSignature* ZEBKeshMethodInfo::getSignature() const { return signature; }

vkesh::KeshMethodSignature* createSignature(const char* const* inputTypes, std::size_t inputCount,
                                            const char* const* outputTypes, std::size_t outputCount,
                                            bool variableInputs, bool variableOutputs) {
  // Held until complete, so that a throwing host operation cannot leak it.
  std::unique_ptr<vkesh::KeshMethodSignature> built(
      vkesh::KeshMethodSignature::createMethodSignature());
  // Each type name becomes a KeshNameID in array order; inputTypes must hold inputCount pointers,
  // and with a count of 0 the array is never read.
  for (std::size_t i = 0; i < inputCount; ++i) built->addInput(vkesh::KeshNameID(inputTypes[i]));
  if (variableInputs) built->setVariableInputs();
  for (std::size_t i = 0; i < outputCount; ++i) built->addOutput(vkesh::KeshNameID(outputTypes[i]));
  if (variableOutputs) built->setVariableOutputs();
  return built.release();
}

}  // namespace zeb
