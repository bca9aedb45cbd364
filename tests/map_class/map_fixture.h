// A host session with the module loaded, for tests of Corvane.zeb.Map that
// use the class as host code does. Arrays and objects made through the
// fixture are destroyed at the end, and the test then checks that no host
// array is left over.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"
#include "leak_checked_test.h"

constexpr const char kMapClass[] = "Corvane.zeb.Map";

class MapSession : public LeakCheckedTest {
 protected:
  void TearDown() override {
    for (vqArray* object : objects_) session.destroyObject(object);
    for (vqArray* a : arrays_) vqDestroyArray(a);
    LeakCheckedTest::TearDown();
  }

  // An array that the fixture destroys at the end.
  vqArray* own(vqArray* a) {
    arrays_.push_back(a);
    return a;
  }
  vqArray* dbl(double v) { return own(vqCreateDoubleScalar(v)); }
  vqArray* text(const char* t) { return own(vqCreateString(t)); }
  vqArray* logical(bool v) { return own(vqCreateLogicalScalar(v)); }
  vqArray* empty(vqClassID cls) { return own(vqCreateNumericMatrix_730(0, 0, cls, vqREAL)); }
  vqArray* emptyText() { return own(vqCreateString("")); }
  // A 1x1 numeric array of the class holding v.
  vqArray* scalar(vqClassID cls, double v) {
    vqArray* a = own(vqCreateNumericMatrix_730(1, 1, cls, vqREAL));
    void* d = vqGetData(a);
    switch (cls) {
      case vqDOUBLE_CLASS: *static_cast<double*>(d) = v; break;
      case vqSINGLE_CLASS: *static_cast<float*>(d) = static_cast<float>(v); break;
      case vqINT8_CLASS: *static_cast<int8_t*>(d) = static_cast<int8_t>(v); break;
      case vqUINT8_CLASS: *static_cast<uint8_t*>(d) = static_cast<uint8_t>(v); break;
      case vqINT16_CLASS: *static_cast<int16_t*>(d) = static_cast<int16_t>(v); break;
      case vqUINT16_CLASS: *static_cast<uint16_t*>(d) = static_cast<uint16_t>(v); break;
      case vqINT32_CLASS: *static_cast<int32_t*>(d) = static_cast<int32_t>(v); break;
      case vqUINT32_CLASS: *static_cast<uint32_t*>(d) = static_cast<uint32_t>(v); break;
      case vqINT64_CLASS: *static_cast<int64_t*>(d) = static_cast<int64_t>(v); break;
      case vqUINT64_CLASS: *static_cast<uint64_t*>(d) = static_cast<uint64_t>(v); break;
      case vqLOGICAL_CLASS: *static_cast<uint8_t*>(d) = v != 0; break;
      default: ADD_FAILURE() << "no scalar of class " << cls;
    }
    return a;
  }
  // A 1xn double row 1, 2, ..., n.
  vqArray* row(std::size_t n) {
    vqArray* a = own(vqCreateNumericMatrix_730(1, n, vqDOUBLE_CLASS, vqREAL));
    for (std::size_t i = 0; i < n; ++i) static_cast<double*>(vqGetData(a))[i] = double(i + 1);
    return a;
  }

  // A new map object made by the constructor method "Map"; destroyed at the end.
  vqArray* newMap(vqArray* keySpecimen, vqArray* valueSpecimen) {
    vqArray* object = session.construct(kMapClass, {keySpecimen, valueSpecimen});
    objects_.push_back(object);
    return object;
  }

  // The host object goes away now rather than at the end.
  void destroyMap(vqArray* map) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
      if (*it == map) {
        objects_.erase(it);
        break;
      }
    }
    session.destroyObject(map);
  }

  int32_t count(vqArray* map) { return session.call(map, "getCount").int32(0); }

  // The text of the one "any" output of a call; releases the output.
  std::string textOutput(hostsim::Result r) {
    std::string t = vqArrayToStdString(r.array(0));
    r.release();
    return t;
  }
  // The first element, as a double, of the one "any" output; releases it.
  double numberOutput(hostsim::Result r) {
    double v = vqGetScalar(r.array(0));
    r.release();
    return v;
  }

  hostsim::Session session{ZEB_MODULE_PATH};

 private:
  std::vector<vqArray*> objects_;
  std::vector<vqArray*> arrays_;
};

// What a call raised as a host error; a failure when it raised none.
inline cvsvHostException hostError(const std::function<void()>& call) {
  try {
    call();
  } catch (const cvsvHostException& e) {
    return e;
  }
  ADD_FAILURE() << "the call raised no host error";
  return cvsvHostException("", false, "", "", false, "");
}
