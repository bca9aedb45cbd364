#include "map_class/data_map_wrapper.h"

#include "invoke/native_object.h"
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

DataMapWrapper* lookupDataMapWrapper(const vqArray* object) {
  return static_cast<DataMapWrapper*>(zeb::nativeObjectOf(object, kDataMapClassName));
}
