// A short session with Corvane.zeb.Map objects: maps of a few key and value
// types, entries read by key and by 1-based position, deletions that move
// later entries down, an error as host code sees it, and host arrays stored
// in a map handed back when the map goes away.
#include "map_session.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/testing.h"
#include "host/vq.h"

namespace {

const char kMap[] = "Corvane.zeb.Map";

// Arrays made by this part's "host code", destroyed at its end.
std::vector<vqArray*> arguments;
vqArray* arg(vqArray* a) {
  arguments.push_back(a);
  return a;
}
vqArray* dbl(double v) { return arg(vqCreateDoubleScalar(v)); }
vqArray* text(const char* t) { return arg(vqCreateString(t)); }
vqArray* numeric(vqClassID cls) { return arg(vqCreateNumericMatrix_730(1, 1, cls, vqREAL)); }
vqArray* ramp(std::size_t n) {
  vqArray* a = arg(vqCreateNumericMatrix_730(1, n, vqDOUBLE_CLASS, vqREAL));
  for (std::size_t i = 0; i < n; ++i) static_cast<double*>(vqGetData(a))[i] = double(i + 1);
  return a;
}

std::string textOf(hostsim::Result r) {
  const std::string t = vqArrayToStdString(r.array(0));
  r.release();
  return t;
}

// A value as host code would display it, briefly.
std::string show(const vqArray* a) {
  const vqClassID cls = vqGetClassID(a);
  if (cls == vqCHAR_CLASS) return "'" + vqArrayToStdString(a) + "'";
  std::string s = vqGetClassName(a);
  if (vqIsScalar(a) && cls >= vqLOGICAL_CLASS && cls <= vqUINT64_CLASS && cls != vqCELL_CLASS) {
    char number[32];
    std::snprintf(number, sizeof number, " %g", vqGetScalar(a));
    return s + number;
  }
  return s + " 1x" + std::to_string(vqGetNumberOfElements(a));
}

std::string typesOf(hostsim::Session& s, vqArray* map) {
  return textOf(s.call(map, "getKeyType")) + " -> " + textOf(s.call(map, "getValueType"));
}

void printEntries(hostsim::Session& s, vqArray* map) {
  const int32_t n = s.call(map, "getCount").int32(0);
  std::printf("    %d entries:", n);
  for (int32_t position = 1; position <= n; ++position) {
    hostsim::Result key = s.call(map, "getKeyByIndex", {position});
    hostsim::Result value = s.call(map, "getDataByIndex", {position});
    std::printf("  %d: %s = %s", position, show(key.array(0)).c_str(), show(value.array(0)).c_str());
    key.release();
    value.release();
  }
  std::printf("\n");
}

}  // namespace

void runMapSession(hostsim::Session& s) {
  std::printf("Map session\n");
  const long arraysAtStart = hostsim::liveArrays();

  // Text keys, host arrays of any kind as values (a value specimen of
  // several elements asks for "any").
  vqArray* settings = s.construct(kMap, {text("k"), ramp(2)});
  std::printf("  Map('k', [1 2]) gives %s\n", typesOf(s, settings).c_str());
  vqArray* gains = text("gains");
  vqArray* label = text("label");
  vqArray* owner = text("owner");
  vqArray* values[] = {ramp(3), text("first run"), arg(vqCreateHandleObject("handle")),
                       text("second run")};
  const long arraysBefore = hostsim::liveArrays();
  s.call(settings, "insert", {gains, values[0]});
  s.call(settings, "insert", {label, values[1]});
  s.call(settings, "insert", {owner, values[2]});
  s.call(settings, "insert", {label, values[3]});  // keeps its position
  printEntries(s, settings);
  std::printf("    the map holds %ld host arrays of its own\n", hostsim::liveArrays() - arraysBefore);

  // Double keys and values: positions follow insertion order and move down
  // after a deletion.
  vqArray* samples = s.construct(kMap, {dbl(0), dbl(0)});
  std::printf("  Map(0, 0) gives %s\n", typesOf(s, samples).c_str());
  for (double key : {0.5, 0.25, 2.0, 1.0}) s.call(samples, "insert", {dbl(key), dbl(key * key)});
  printEntries(s, samples);
  std::printf("    position of key 2: %d\n", s.call(samples, "getIndexByKey", {dbl(2)}).int32(0));
  s.call(samples, "deleteDataByIndex", {int32_t{1}});
  s.call(samples, "deleteDataByKey", {dbl(1)});
  std::printf("    after deleting position 1 and key 1, position of key 2: %d\n",
              s.call(samples, "getIndexByKey", {dbl(2)}).int32(0));
  printEntries(s, samples);
  std::printf("    isKey(0.5): %s, isKey(0.25): %s\n",
              s.call(samples, "isKey", {dbl(0.5)}).logical(0) ? "true" : "false",
              s.call(samples, "isKey", {dbl(0.25)}).logical(0) ? "true" : "false");

  // Small integer key specimens give double keys; integer values saturate.
  vqArray* counts = s.construct(kMap, {numeric(vqINT16_CLASS), numeric(vqUINT8_CLASS)});
  std::printf("  Map(int16, uint8) gives %s\n", typesOf(s, counts).c_str());
  s.call(counts, "insert", {dbl(7), dbl(300)});
  s.call(counts, "insert", {dbl(8), dbl(-4)});
  s.call(counts, "insert", {dbl(9), dbl(2.5)});
  printEntries(s, counts);

  // Errors reach host code with the method's name.
  for (const char* method : {"getDataByKey", "deleteDataByKey"}) {
    try {
      s.call(samples, method, {dbl(42)});
    } catch (const cvsvHostException& e) {
      std::printf("  %s(42): %s [%s]\n", method, e.identifier().c_str(), e.functionName().c_str());
    }
  }
  try {
    s.call(samples, "getDataByIndex", {int32_t{0}});
  } catch (const cvsvHostException& e) {
    std::printf("  getDataByIndex(0): %s\n", e.identifier().c_str());
  }
  try {
    s.construct(kMap, {text("key"), dbl(0)});
  } catch (const cvsvHostException& e) {
    std::printf("  Map('key', 0): %s\n", e.identifier().c_str());
  }

  // "Clear" and the object's end hand every stored host array back.
  const long arraysBeforeClear = hostsim::liveArrays();
  s.call(settings, "Clear");
  std::printf("  Clear: %d entries left, %ld stored host arrays handed back\n",
              s.call(settings, "getCount").int32(0), arraysBeforeClear - hostsim::liveArrays());
  s.call(settings, "insert", {gains, values[0]});
  s.destroyObject(settings);
  s.destroyObject(samples);
  s.destroyObject(counts);
  for (vqArray* a : arguments) vqDestroyArray(a);
  arguments.clear();
  std::printf("  every map object gone: %ld host arrays left of this part\n\n",
              hostsim::liveArrays() - arraysAtStart);
}
