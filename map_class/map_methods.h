// The method objects of the host class Corvane.zeb.Map, one class per host
// method. Each invoke finds the payload of the host object it is given
// (INVALID_OBJ when there is none) and calls exactly one operation of the
// payload's current map; the map's errors pass through unchanged. Host
// positions count from 1, the map's from 0.
//
// Requested output counts: a method with an output turns a requested 0 into
// 1. "getDataByKey" and "getDataByIndex" answer only a count of 1 (for any
// other count they call nothing and write nothing); the other methods with
// an output always write outputs[0] and leave a larger count as it is.
// Methods without an output never touch the count.
#pragma once
#include <cstdint>

#include "host/vkesh.h"

// One host method as registered: its name and signature, and how to build
// its method object. Unused type slots are null.
struct DataMapMethodRow {
  const char* name;
  vkesh::KeshMethodInfo* (*create)(const DataMapMethodRow& row);
  const char* inputs[3];
  const char* outputs[1];
};

// The rows in the order of registration, and their number.
extern const DataMapMethodRow kDataMapMethods[];
extern const int kDataMapMethodCount;

// What the method objects share: the name of their row and a signature,
// built from the row's input and output type names and owned by the object.
// Method objects live on host memory (vkesh::KeshMethodInfo::operator new).
class DataMapMethodInfo : public vkesh::KeshMethodInfo {
 public:
  // Builds the signature; an exception from the host while it is built
  // passes on and nothing of the signature remains.
  explicit DataMapMethodInfo(const DataMapMethodRow& row);
  // Deletes the signature.
  ~DataMapMethodInfo() override;

  DataMapMethodInfo(const DataMapMethodInfo&) = delete;
  DataMapMethodInfo& operator=(const DataMapMethodInfo&) = delete;

  const char* getName() const override { return name_; }
  // The same signature object on every call.
  vkesh::KeshMethodSignature* getSignature() const override { return signature_; }

 private:
  const char* name_;
  vkesh::KeshMethodSignature* signature_;
};

#define ZEB_DATA_MAP_METHOD(CLASS)                                              \
  class CLASS : public DataMapMethodInfo {                                      \
   public:                                                                      \
    explicit CLASS(const DataMapMethodRow& row) : DataMapMethodInfo(row) {}     \
    void invoke(void* context, int32_t* outputCount, ArgumentSlot* outputs,     \
                int32_t inputCount, ArgumentSlot* inputs) override;             \
  };

// "Map" (key specimen, value specimen) -> the object under construction in
// outputs[0]: replaces the object's map with one whose key and value types
// the specimens' host classes choose. Raises EMPTY_KEY,
// ARRAY_KEYS_NOT_ALLOWED, KEY_NEEDS_VALUE, UNSUPPORTED_KEY in that order of
// testing; a refused call keeps the old map and its entries.
ZEB_DATA_MAP_METHOD(DataMapConstructor)
// "insert" (key, value): adds an entry or replaces a key's value in place.
ZEB_DATA_MAP_METHOD(DataMapPut)
// "getDataByKey" (key) -> the value.
ZEB_DATA_MAP_METHOD(DataMapGetDataByID)
// "getDataByIndex" (position) -> the value at the 1-based position.
ZEB_DATA_MAP_METHOD(DataMapGetDataByIndex)
// "deleteDataByKey" (key): removes the entry; later entries move down.
ZEB_DATA_MAP_METHOD(DataMapDeleteDataByID)
// "deleteDataByIndex" (position): removes the entry at the 1-based position.
ZEB_DATA_MAP_METHOD(DataMapDeleteDataByIndex)
// "getCount" -> the number of entries.
ZEB_DATA_MAP_METHOD(DataMapGetCount)
// "isKey" (key) -> whether the key is in the map.
ZEB_DATA_MAP_METHOD(DataMapIsKey)
// "getKeyByIndex" (position) -> the key at the 1-based position.
ZEB_DATA_MAP_METHOD(DataMapGetIDByIndex)
// "getIndexByKey" (key) -> the key's 1-based position.
ZEB_DATA_MAP_METHOD(DataMapGetIndexByID)
// "getKeyType" -> the key type name as text.
ZEB_DATA_MAP_METHOD(DataMapGetKeyType)
// "getValueType" -> the value type name as text.
ZEB_DATA_MAP_METHOD(DataMapGetValueType)
// "Clear": removes every entry.
ZEB_DATA_MAP_METHOD(DataMapClear)

#undef ZEB_DATA_MAP_METHOD
