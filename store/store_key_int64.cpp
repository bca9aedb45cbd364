// The store for int64 keys, with every value type.
#include "store/store_impl.h"

ZEB_STORE_INSTANTIATE_KEY(std::int64_t)
