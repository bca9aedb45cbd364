// Raising errors to the host, and the deleter of kept host arrays.
#pragma once
#include "host/msgid.h"
#include "host/vq.h"

namespace zeb {

// Turns a message identifier into a host diagnostic and throws it as a host
// exception tagged with the name of the running host function (or none).
// Never returns. Raise like this:
//   ZEB::zeb::NON_EXISTENT id("Run ID");
//   throwFromMessageID(id);
[[noreturn]] void throwFromMessageID(const gx::i18n::BaseMsgID& id);

// The name of the host function now running, or null when none runs.
const char* currentFunctionName();

// Deleter of every boost::shared_ptr<vqArray> the module makes: destroys the
// array when it is not null.
void destroyVqArray(vqArray* array);

// The array a host creator (vqCreate..., vqDuplicateArray, a shared copy)
// has just returned. Null means the host could not make it: raises
// vkesh::KeshOutOfMemoryException, the error for a host-facing object that
// cannot be made. Every array the module makes passes through here before
// it is used.
vqArray* madeByHost(vqArray* array);

}  // namespace zeb
