// The key and value types of the keyed store, listed once.
//
// Every place that needs one thing per supported type, or per key and value
// pair (explicit instantiations, extern declarations, factories, tests),
// expands these lists instead of spelling the types out:
//
//   #define MY_ITEM(K, V) ... ;
//   #define MY_KEY(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(MY_ITEM, K)
//   ZEB_STORE_FOR_EACH_KEY_TYPE(MY_KEY)
//
// Text (std::string) holds the raw 2-byte character units of a host char
// array; vqArray* is a host array held as a plain pointer.
#pragma once
#include <cstdint>
#include <string>

#include "host/vq.h"

// Applies X(K) to each of the 7 key types, in this order: double, single,
// char, int32, uint32, int64, uint64.
#define ZEB_STORE_FOR_EACH_KEY_TYPE(X) \
  X(double)                            \
  X(float)                             \
  X(std::string)                       \
  X(std::int32_t)                      \
  X(std::uint32_t)                     \
  X(std::int64_t)                      \
  X(std::uint64_t)

// Applies X(K, V) to each of the 13 value types V for the key type K, in this
// order: double, single, char, logical, int32, uint32, int16, uint16, int8,
// uint8, int64, uint64, any host array.
#define ZEB_STORE_FOR_EACH_VALUE_TYPE(X, K) \
  X(K, double)                              \
  X(K, float)                               \
  X(K, std::string)                         \
  X(K, bool)                                \
  X(K, std::int32_t)                        \
  X(K, std::uint32_t)                       \
  X(K, std::int16_t)                        \
  X(K, std::uint16_t)                       \
  X(K, std::int8_t)                         \
  X(K, std::uint8_t)                        \
  X(K, std::int64_t)                        \
  X(K, std::uint64_t)                       \
  X(K, vqArray*)
