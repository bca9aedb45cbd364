// The abstract typed map: the interface through which the map host class
// reaches a map without knowing its key and value types, and the base that
// puts the objects handed to the host on the host's heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/vq.h"

// Base of every class whose objects are handed to the host. Its class-level
// allocation takes the object's memory from huMalloc and its class-level
// release gives it back with huFree. It has no fields and no virtual
// operations.
class MemoryOperationOverloads {
 public:
  // Returns a block of at least `size` bytes from huMalloc, or null when the
  // host has no memory; a null result makes the new-expression yield null
  // without running any constructor.
  static void* operator new(std::size_t size) noexcept;
  // Gives the block back with huFree. Runs after the destructor on deletion,
  // and when a constructor throws inside a new-expression. Null is a no-op.
  static void operator delete(void* block) noexcept;
};

// A typed map seen through its key and value type names only. Keys and
// values travel as host arrays: every argument array belongs to the caller
// and is only read; every array returned is new and belongs to the caller.
// Positions are 0-based. Errors are host exceptions raised through
// zeb::throwFromMessageID; a refused call changes nothing.
//
// Objects are created with a new-expression (memory from huMalloc, so the
// result may be null) and deleted through a pointer to this class, which
// runs the concrete map's destructor and then huFree.
class AbstractVqWrapperDataMap : public MemoryOperationOverloads {
 public:
  AbstractVqWrapperDataMap() = default;
  AbstractVqWrapperDataMap(const AbstractVqWrapperDataMap&) = delete;
  AbstractVqWrapperDataMap& operator=(const AbstractVqWrapperDataMap&) = delete;

  // Releases every value the map holds, then what the map owns. A host
  // exception raised while a held value is released passes to whoever
  // deleted the map; the map's own memory is freed all the same.
  virtual ~AbstractVqWrapperDataMap() noexcept(false);

  // True when the key, converted by the key rule, is in the map.
  // Raises TYPE_MISMATCH("key") for a key the rule refuses (for double and
  // single keys, NaN included). An absent key is no error.
  virtual bool isKey(const vqArray* key) const = 0;

  // Stores value under key: a new key is appended at position getCount(), a
  // present key keeps its position and its old value is released. The key is
  // converted first, then the value; a refused key raises
  // TYPE_MISMATCH("key"), a refused value TYPE_MISMATCH("value"), and either
  // leaves the map unchanged. "any" maps accept every array; when the host
  // cannot make the array an "any" map keeps, vkesh::KeshOutOfMemoryException
  // is raised and the map is unchanged.
  virtual void insert(const vqArray* key, const vqArray* value) = 0;

  // The number of entries.
  virtual int32_t getCount() const = 0;

  // A new array holding the value, or the key, at position index. Raises
  // INDEX_OUT_OF_BOUNDS unless 0 <= index < getCount(). Returns null when the
  // host could not create the array.
  virtual vqArray* getDataByIndex(const int32_t& index) const = 0;
  virtual vqArray* getKeyByIndex(const int32_t& index) const = 0;

  // A new array holding the value stored under key (for "any" maps a shared
  // data copy of the stored array). Raises TYPE_MISMATCH("key") or
  // KEY_NOT_IN_MAP. Returns null when the host could not create the array.
  virtual vqArray* getDataByKey(const vqArray* key) const = 0;

  // The 0-based position of key in insertion order. Raises
  // TYPE_MISMATCH("key") or KEY_NOT_IN_MAP.
  virtual int32_t getIndexByKey(const vqArray* key) const = 0;

  // Removes the entry of key, releasing its value first; later entries move
  // down one position. Raises TYPE_MISMATCH("key") or KEY_NOT_IN_MAP (also
  // on an empty map).
  virtual void deleteDataByKey(const vqArray* key) = 0;

  // Removes the entry at position index, releasing its value first. Raises
  // INDEX_OUT_OF_BOUNDS unless 0 <= index < getCount().
  virtual void deleteDataByIndex(const int32_t& index) = 0;

  // The key and value type names given at construction ("double", "single",
  // "char", ..., "any"). The text belongs to the map and lives as long as it.
  virtual const char* getKeyType() const = 0;
  virtual const char* getValueType() const = 0;

  // Releases every held value and empties the map; the map stays usable and
  // keeps its types. A host exception raised while a value is released
  // passes on, and the map is emptied all the same.
  virtual void clear() = 0;
};
