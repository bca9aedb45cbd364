// The typed maps with int64 keys, one per value type.
#include "typed_map/typed_map_impl.h"

#define ZEB_TYPED_MAP_INSTANCE(K, V) template class VqWrapperDataMap<K, V>;
ZEB_STORE_FOR_EACH_VALUE_TYPE(ZEB_TYPED_MAP_INSTANCE, std::int64_t)
