// The native object of a Corvane.zeb.Map host object, and the way from a
// host object to it.
#pragma once
#include "host/vq.h"
#include "typed_map/abstract_map.h"

// Full name of the map host class, as signatures and host objects name it.
inline constexpr char kDataMapClassName[] = "Corvane.zeb.Map";

// The payload of one Corvane.zeb.Map host object: owns the object's current
// typed map. Allocated on the host heap (MemoryOperationOverloads): a
// payload for which the host has no memory is never constructed.
class DataMapWrapper : public MemoryOperationOverloads {
 public:
  // A payload holding the default map: empty, "char" keys and "char" values.
  // Raises vkesh::KeshOutOfMemoryException when the host gives no memory for
  // the map; a payload never exists without a map.
  DataMapWrapper();

  // Deletes the current map, releasing every value stored in it. An
  // exception from the host while values are released passes on; the map's
  // memory is returned all the same.
  virtual ~DataMapWrapper() noexcept(false);

  DataMapWrapper(const DataMapWrapper&) = delete;
  DataMapWrapper& operator=(const DataMapWrapper&) = delete;

  // Makes newMap (not null; owned by the payload from now on) the current
  // map, then deletes the map it replaces, releasing its values. Should that
  // deletion raise, the payload already holds newMap and the exception
  // passes on.
  void setMap(AbstractVqWrapperDataMap* newMap);

  // The current map; never null. Valid until the next setMap or the
  // payload's deletion.
  AbstractVqWrapperDataMap* getMap() const { return map_; }

 private:
  AbstractVqWrapperDataMap* map_;
};

// The payload of the Corvane.zeb.Map host object held in the array object
// (element 0). Raises INVALID_OBJ when the array is null or holds no host
// object, when the host regards the object as deleted, when it is an object
// of another class, or when it has no payload.
DataMapWrapper* lookupDataMapWrapper(const vqArray* object);
