/*
 * Describes the host class Corvane.zeb.Map: a table of rows, one per host method, gives each
 * method's name, the factory of its method object and its input and output type names.
 * defineMethods walks that table and hands each built method object to the host, while
 * createInstance and destroyInstance create and delete the DataMapWrapper payload that every
 * Corvane.zeb.Map host object carries. The class info keeps no state of its own.
 */
#include "map_class/map_class_info.h"

#include "host/exceptions.h"
#include "host/vkesh.h"
#include "map_class/data_map_wrapper.h"
#include "map_class/map_methods.h"

namespace {

// Type names as they appear in signatures; together with the full class name they fill the rows'
// input and output slots.
const char* const kAny = "any";
const char* const kInt32 = "int32 scalar";
const char* const kLogical = "logical scalar";

// A method object of class T for the row, on host memory.
template <typename T>
vkesh::KeshMethodInfo* createMethod(const DataMapMethodRow& row) {
  // Should the constructor throw while it builds the signature, the new-expression returns the
  // memory and the exception reaches defineMethods, which then stops registering.
  T* method = new T(row);
  if (method == nullptr) throw vkesh::KeshOutOfMemoryException();
  return method;
}

}  // namespace

// clang-format off
const DataMapMethodRow kDataMapMethods[] = {
  // host name            method class                                  inputs                                   outputs
  {"Map",               &createMethod<DataMapConstructor>,       {kAny, kAny},                            {kDataMapClassName}},
  {"insert",            &createMethod<DataMapPut>,               {kDataMapClassName, kAny, kAny},         {}},
  {"getDataByKey",      &createMethod<DataMapGetDataByID>,       {kDataMapClassName, kAny},               {kAny}},
  {"getDataByIndex",    &createMethod<DataMapGetDataByIndex>,    {kDataMapClassName, kInt32},             {kAny}},
  {"deleteDataByKey",   &createMethod<DataMapDeleteDataByID>,    {kDataMapClassName, kAny},               {}},
  {"deleteDataByIndex", &createMethod<DataMapDeleteDataByIndex>, {kDataMapClassName, kInt32},             {}},
  {"getCount",          &createMethod<DataMapGetCount>,          {kDataMapClassName},                     {kInt32}},
  {"isKey",             &createMethod<DataMapIsKey>,             {kDataMapClassName, kAny},               {kLogical}},
  {"getKeyByIndex",     &createMethod<DataMapGetIDByIndex>,      {kDataMapClassName, kInt32},             {kAny}},
  {"getIndexByKey",     &createMethod<DataMapGetIndexByID>,      {kDataMapClassName, kAny},               {kInt32}},
  {"getKeyType",        &createMethod<DataMapGetKeyType>,        {kDataMapClassName},                     {kAny}},
  {"getValueType",      &createMethod<DataMapGetValueType>,      {kDataMapClassName},                     {kAny}},
  {"Clear",             &createMethod<DataMapClear>,             {kDataMapClassName},                     {}},
};
// clang-format on
const int kDataMapMethodCount = sizeof(kDataMapMethods) / sizeof(kDataMapMethods[0]);

DataMapKeshClassInfo::~DataMapKeshClassInfo() {}

// The short name "Map"; signatures and host objects use the full name kDataMapClassName instead.
const char* DataMapKeshClassInfo::getName() const { return "Map"; }

const char* DataMapKeshClassInfo::getDescription() const { return "Corvane ZEB Map Container"; }

const char* DataMapKeshClassInfo::getDetailedDescription() const {
  return "Corvane ZEB Map Container";
}

// Rows are registered in table order, so "Map" comes first and "Clear" last.
void DataMapKeshClassInfo::defineMethods(vkesh::KeshMethodTarget& target) {
  // Each method object is handed over as soon as it exists; should a later
  // one fail, those before it stay registered.
  for (const DataMapMethodRow& row : kDataMapMethods) target.addMethod(row.create(row));
}

void* DataMapKeshClassInfo::createInstance(void*, int32_t, ArgumentSlot*) {
  // The default map has char keys and char values; a later "Map" call on the same object replaces
  // it through setMap.
  DataMapWrapper* payload = new DataMapWrapper();
  if (payload == nullptr) throw vkesh::KeshOutOfMemoryException();
  return payload;
}

void DataMapKeshClassInfo::destroyInstance(void* /*unused*/, void* native) {
  // Deleting a null pointer does nothing, which is why a null native object is ignored.
  delete static_cast<DataMapWrapper*>(native);
}
