// The class info of the host class Corvane.zeb.Map.
#pragma once
#include <cstdint>

#include "host/vkesh.h"
#include "invoke/class_info.h"

// Class info of Corvane.zeb.Map.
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
