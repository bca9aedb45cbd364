/*
 * Raises host errors and checks host arrays. A message identifier becomes a diagnostic, which is
 * thrown with the name of the running host function. A null array from a host creator becomes an
 * out-of-memory exception. A kept array is destroyed only when it is not null.
 */
#include "errors/errors.h"

#include "host/cv_services.h"
#include "host/exceptions.h"
#include "host/v_dispatcher.h"

namespace zeb {

const char* currentFunctionName() {
  Vfh_VELTRA_fn* scope = Vdispatcher::pDMain->GetCurrentlyExecutingFunctionScope();
  if (scope == nullptr) return nullptr;
  return scope->owner()->get_hfuncname(scope->functionIndex());
}

void throwFromMessageID(const gx::i18n::BaseMsgID& id) {
  // The diagnostic comes first; the function name is looked up after it.
  cvsvDiagnosticImpl* diagnostic = cvsvCreateDiagnosticFromMessageID(id);
  cvsvThrowIExceptionFromDiagnostic(diagnostic, currentFunctionName());
}

void destroyVqArray(vqArray* array) {
  if (array != nullptr) vqDestroyArray(array);
}

vqArray* madeByHost(vqArray* array) {
  if (array == nullptr) throw vkesh::KeshOutOfMemoryException();
  return array;
}

}  // namespace zeb
