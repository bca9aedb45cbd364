// The store for int32 keys, with every value type.
#include "store/store_impl.h"

ZEB_STORE_INSTANTIATE_KEY(std::int32_t)
