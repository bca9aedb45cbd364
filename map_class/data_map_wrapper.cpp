#include "map_class/data_map_wrapper.h"

#include "engine/errors.h"
#include "host/msgid.h"
#include "host/vkesh.h"
#include "map_class/map_factory.h"

DataMapWrapper::DataMapWrapper() : map_(createDataMap(vqCHAR_CLASS, vqCHAR_CLASS)) {}

DataMapWrapper::~DataMapWrapper() noexcept(false) { delete map_; }

void DataMapWrapper::setMap(AbstractVqWrapperDataMap* newMap) {
  // The new map is in place before the old one releases its values, so that
  // a failure there never leaves the payload on a half-destroyed map.
  AbstractVqWrapperDataMap* oldMap = map_;
  map_ = newMap;
  delete oldMap;
}

namespace {

[[noreturn]] void raiseInvalidObject() {
  ZEB::zeb::INVALID_OBJ invalid;
  zeb::throwFromMessageID(invalid);
}

}  // namespace

DataMapWrapper* lookupDataMapWrapper(const vqArray* object) {
  vkesh::KeshInterfacePtr handle = omGetArrayElement(object, 0);
  if (!handle || handle->isInvalid()) raiseInvalidObject();
  vkesh::KeshNameID className = handle->getClassNameID();
  if (className != vkesh::KeshNameID(kDataMapClassName)) raiseInvalidObject();
  void* payload = handle->getNativeObject(className);
  if (payload == nullptr) raiseInvalidObject();
  return static_cast<DataMapWrapper*>(payload);
}
