/*
 * Builds the NON_EXISTENT message with the given label and throws it.
 */
#include "engine/raise.h"

#include "errors/errors.h"
#include "host/msgid.h"

namespace zeb {

void raiseNonExistent(const char* label) {
  ZEB::zeb::NON_EXISTENT id(label);
  throwFromMessageID(id);
}

}  // namespace zeb
