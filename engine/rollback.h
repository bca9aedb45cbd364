// Scope guards for operations that write several tables and must be all or
// nothing: each guard makes one write when it is built and takes it back
// when it goes out of scope, unless the flag `committed` that it watches has
// been set by then. An operation builds its guards in order, every one of
// which may run out of memory, then sets its flag once nothing can fail any
// more; a failure part-way destroys the guards built so far, in reverse
// order, and the tables are as they were.
//
// A guard that fails while being built leaves its container as it was. A
// guard keeps a reference to its key (values are copied), so the key must
// outlive it; a temporary key does not compile. Taking a write back never
// allocates.
#pragma once
#include <type_traits>
#include <utility>
#include <vector>

namespace zeb {

// map[key] = value. Taken back by restoring the value held before, or by
// erasing the key when it is new. The mapped type must be default-
// constructible and have a move assignment that does not throw.
template <class Map>
class MapAssignment {
 public:
  typedef typename Map::key_type Key;
  typedef typename Map::mapped_type Mapped;
  // The value held before goes back by move assignment, in the destructor.
  static_assert(std::is_nothrow_move_assignable<Mapped>::value,
                "MapAssignment restores the previous value by a move that must not throw");

  MapAssignment(const bool& committed, Map& map, const Key& key, const Mapped& value)
      : committed_(committed), map_(map), key_(key), existed_(false) {
    Mapped incoming(value);
    typename Map::iterator it = map.find(key);
    if (it == map.end()) {
      map.emplace(key, std::move(incoming));
    } else {
      previous_ = std::move(it->second);
      it->second = std::move(incoming);
      existed_ = true;
    }
  }
  MapAssignment(const bool&, Map&, Key&&, const Mapped&) = delete;
  MapAssignment(const bool&, Map&, const Key&&, const Mapped&) = delete;
  MapAssignment(const MapAssignment&) = delete;
  MapAssignment& operator=(const MapAssignment&) = delete;
  ~MapAssignment() {
    if (committed_) return;
    if (existed_) {
      map_.find(key_)->second = std::move(previous_);
    } else {
      map_.erase(key_);
    }
  }

 private:
  const bool& committed_;
  Map& map_;
  const Key& key_;
  bool existed_;
  Mapped previous_;
};

// Inserts (key, value) when the key is absent; nothing when it is present.
// Taken back by erasing a key it inserted.
template <class Map>
class InsertionIfAbsent {
 public:
  typedef typename Map::key_type Key;
  typedef typename Map::mapped_type Mapped;

  InsertionIfAbsent(const bool& committed, Map& map, const Key& key, const Mapped& value)
      : committed_(committed), map_(map), key_(key), inserted_(false) {
    if (map.find(key) == map.end()) {
      map.emplace(key, value);
      inserted_ = true;
    }
  }
  InsertionIfAbsent(const bool&, Map&, Key&&, const Mapped&) = delete;
  InsertionIfAbsent(const bool&, Map&, const Key&&, const Mapped&) = delete;
  InsertionIfAbsent(const InsertionIfAbsent&) = delete;
  InsertionIfAbsent& operator=(const InsertionIfAbsent&) = delete;
  ~InsertionIfAbsent() {
    if (!committed_ && inserted_) map_.erase(key_);
  }

 private:
  const bool& committed_;
  Map& map_;
  const Key& key_;
  bool inserted_;
};

// Appends value to a vector. Taken back by removing the last element, so no
// other guard may append to the same vector after it.
template <class T>
class VectorAppend {
 public:
  VectorAppend(const bool& committed, std::vector<T>& list, const T& value)
      : committed_(committed), list_(list) {
    list.push_back(value);
  }
  VectorAppend(const VectorAppend&) = delete;
  VectorAppend& operator=(const VectorAppend&) = delete;
  ~VectorAppend() {
    if (!committed_) list_.pop_back();
  }

 private:
  const bool& committed_;
  std::vector<T>& list_;
};

// Appends value to the list that map holds under key, making an empty list
// for a new key first; for a new key `names`, when not null, gets the key
// appended too (a grouping column's name list). Taken back by removing the
// value, and the key and its name when they are new; so no other guard may
// append to the same list or name list after it.
template <class Map>
class ListAppend {
 public:
  typedef typename Map::key_type Key;
  typedef typename Map::mapped_type List;

  ListAppend(const bool& committed, Map& map, const Key& key,
             const typename List::value_type& value, std::vector<Key>* names = nullptr)
      : committed_(committed), map_(map), key_(key), names_(names), created_(false) {
    typename Map::iterator it = map.find(key);
    if (it == map.end()) {
      if (names != nullptr) names->push_back(key);
      try {
        it = map.emplace(key, List()).first;
      } catch (...) {
        if (names != nullptr) names->pop_back();
        throw;
      }
      created_ = true;
    }
    try {
      it->second.push_back(value);
    } catch (...) {
      takeBackKey();
      throw;
    }
  }
  ListAppend(const bool&, Map&, Key&&, const typename List::value_type&,
             std::vector<Key>* = nullptr) = delete;
  ListAppend(const bool&, Map&, const Key&&, const typename List::value_type&,
             std::vector<Key>* = nullptr) = delete;
  ListAppend(const ListAppend&) = delete;
  ListAppend& operator=(const ListAppend&) = delete;
  ~ListAppend() {
    if (committed_) return;
    map_.find(key_)->second.pop_back();
    takeBackKey();
  }

 private:
  void takeBackKey() {
    if (!created_) return;
    map_.erase(key_);
    if (names_ != nullptr) names_->pop_back();
  }

  const bool& committed_;
  Map& map_;
  const Key& key_;
  std::vector<Key>* names_;
  bool created_;
};

}  // namespace zeb
