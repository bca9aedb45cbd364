// The store for double keys, with every value type.
#include "store/store_impl.h"

ZEB_STORE_INSTANTIATE_KEY(double)
