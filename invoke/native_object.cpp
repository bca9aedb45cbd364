/*
 * Turns the host object an invoke receives into the native object behind it, checking one step at
 * a time and raising INVALID_OBJ through raiseInvalidObject at the first failing step.
 */
#include "invoke/native_object.h"

#include "errors/errors.h"
#include "host/msgid.h"
#include "host/vkesh.h"

namespace zeb {

void raiseInvalidObject() {
  ZEB::zeb::INVALID_OBJ id;
  throwFromMessageID(id);
}

void* nativeObjectOf(const vqArray* object, const char* className) {
  if (object == nullptr) raiseInvalidObject();
  vkesh::KeshInterfacePtr host = omGetArrayElement(object, 0);
  if (!host || host->isInvalid()) raiseInvalidObject();
  const vkesh::KeshNameID hostClass = host->getClassNameID();
  // Another class's native object is not the one asked for.
  if (hostClass != vkesh::KeshNameID(className)) raiseInvalidObject();
  // The same class name ID that passed the check above is handed to the host to fetch the native
  // object.
  void* native = host->getNativeObject(hostClass);
  if (native == nullptr) raiseInvalidObject();
  return native;
}

}  // namespace zeb
