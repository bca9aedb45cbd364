/*
 * Calls host functions by name through a trapped call with one output slot, and turns each result
 * into a C++ value or an owned array. callHostFunction reduces every failure to null, and each
 * wrapper raises its own message when it sees null. Outputs read into text or a number are held in
 * a TempArray, so they are destroyed even when the read raises.
 */
#include "engine/host_functions.h"

#include "engine/host_arrays.h"
#include "engine/labels.h"
#include "errors/errors.h"
#include "host/v_interpreter.h"

namespace zeb {

vqArray* callHostFunction(const char* name) {
  vqArray* output = nullptr;
  if (inCallFcnWithTrap(1, &output, 0, nullptr, name, true) != 0) {
    // A failed call may still have left something in the slot.
    destroyVqArray(output);
    return nullptr;
  }
  return output;
}

std::string hostTempdir() {
  vqArray* output = callHostFunction("tempdir");
  if (output == nullptr) {
    ZEB::zeb::FILE_NOT_LOCATED id;
    throwFromMessageID(id);
  }
  TempArray held(output);
  return vqArrayToStdString(held.get());
}

std::string hostVersion() {
  vqArray* output = callHostFunction("version");
  if (output == nullptr) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kVersion);
    throwFromMessageID(id);
  }
  TempArray held(output);
  return vqArrayToStdString(held.get());
}

double hostNow() {
  vqArray* output = callHostFunction("now");
  if (output == nullptr) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kNow);
    throwFromMessageID(id);
  }
  TempArray held(output);
  return vqGetScalar(held.get());
}

vqArray* newTimeseries() {
  vqArray* output = callHostFunction("timeseries");
  if (output == nullptr) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kTimeseries);
    throwFromMessageID(id);
  }
  // Not held: ownership passes to the caller.
  return output;
}

}  // namespace zeb
