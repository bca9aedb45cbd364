// The store for text keys, with every value type.
#include "store/store_impl.h"

ZEB_STORE_INSTANTIATE_KEY(std::string)
