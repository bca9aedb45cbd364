// Shared pieces of the repository host-class tests: the leak-checking
// fixture, host arrays made by a test (destroyed when it ends), the eighteen
// inputs of "add", and the host error a call raised.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"
#include "leak_checked_test.h"

namespace zebtest {

constexpr char kRepositoryClass[] = "Corvane.zeb.SignalRepository";
constexpr char kMapClass[] = "Corvane.zeb.Map";

// Host arrays made outside any call; every one still live is destroyed when
// the holder goes.
class Arrays {
 public:
  Arrays() = default;
  Arrays(const Arrays&) = delete;
  Arrays& operator=(const Arrays&) = delete;
  ~Arrays() { clear(); }

  // Destroys every array made so far that is still live.
  void clear() {
    for (vqArray* a : made_) {
      if (hostsim::isLiveArray(a)) vqDestroyArray(a);
    }
    made_.clear();
  }

  vqArray* keep(vqArray* a) {
    made_.push_back(a);
    return a;
  }
  // A 1x1 array of class cls holding value.
  vqArray* scalar(vqClassID cls, double value) { return matrix(cls, 1, 1, {value}); }
  vqArray* int32(int32_t value) { return scalar(vqINT32_CLASS, value); }
  vqArray* dbl(double value) { return keep(vqCreateDoubleScalar(value)); }
  vqArray* logical(bool value) { return keep(vqCreateLogicalScalar(value)); }
  vqArray* text(const char* value) { return keep(vqCreateString(value)); }
  // An m-by-n array of class cls, filled column-major from values.
  vqArray* matrix(vqClassID cls, std::size_t m, std::size_t n, const std::vector<double>& values) {
    const std::size_t dims[2] = {m, n};
    return array(cls, 2, dims, values);
  }
  vqArray* array(vqClassID cls, std::size_t ndim, const std::size_t* dims,
                 const std::vector<double>& values) {
    vqArray* a = keep(cls == vqLOGICAL_CLASS ? vqCreateLogicalMatrix_730(dims[0], dims[1])
                                             : vqCreateNumericArray_730(ndim, dims, cls, vqREAL));
    for (std::size_t k = 0; k < values.size(); ++k) put(a, k, values[k]);
    return a;
  }
  // A 0x0 array of class cls.
  vqArray* empty(vqClassID cls = vqDOUBLE_CLASS) { return matrix(cls, 0, 0, {}); }
  vqArray* complexDouble(double re, double im) {
    vqArray* a = keep(vqCreateNumericMatrix_730(1, 1, vqDOUBLE_CLASS, vqCOMPLEX));
    static_cast<double*>(vqGetData(a))[0] = re;
    static_cast<double*>(vqGetImagData(a))[0] = im;
    return a;
  }
  vqArray* cell() { return keep(vqCreateCellMatrix_730(1, 1)); }
  vqArray* structure() {
    const char* fields[] = {"f"};
    return keep(vqCreateStructMatrix_730(1, 1, 1, fields));
  }
  // A timeseries with Time 0..n-1 and Data 10*k.
  vqArray* timeseries(std::size_t n) {
    vqArray* ts = keep(vqCreateObject("timeseries"));
    std::vector<double> time, data;
    for (std::size_t k = 0; k < n; ++k) {
      time.push_back(static_cast<double>(k));
      data.push_back(10.0 * static_cast<double>(k));
    }
    vqArray* t = matrix(vqDOUBLE_CLASS, n, 1, time);
    vqArray* d = matrix(vqDOUBLE_CLASS, n, 1, data);
    vqSetProperty_730(ts, 0, "Time", t);
    vqSetProperty_730(ts, 0, "Data", d);
    return ts;
  }

 private:
  static void put(vqArray* a, std::size_t k, double v) {
    void* data = vqGetData(a);
    switch (vqGetClassID(a)) {
      case vqDOUBLE_CLASS: static_cast<double*>(data)[k] = v; break;
      case vqSINGLE_CLASS: static_cast<float*>(data)[k] = static_cast<float>(v); break;
      case vqLOGICAL_CLASS: static_cast<uint8_t*>(data)[k] = v != 0; break;
      case vqINT8_CLASS: static_cast<int8_t*>(data)[k] = static_cast<int8_t>(v); break;
      case vqUINT8_CLASS: static_cast<uint8_t*>(data)[k] = static_cast<uint8_t>(v); break;
      case vqINT16_CLASS: static_cast<int16_t*>(data)[k] = static_cast<int16_t>(v); break;
      case vqUINT16_CLASS: static_cast<uint16_t*>(data)[k] = static_cast<uint16_t>(v); break;
      case vqINT32_CLASS: static_cast<int32_t*>(data)[k] = static_cast<int32_t>(v); break;
      case vqUINT32_CLASS: static_cast<uint32_t*>(data)[k] = static_cast<uint32_t>(v); break;
      case vqINT64_CLASS: static_cast<int64_t*>(data)[k] = static_cast<int64_t>(v); break;
      case vqUINT64_CLASS: static_cast<uint64_t*>(data)[k] = static_cast<uint64_t>(v); break;
      default: ADD_FAILURE() << "no numeric data for class " << vqGetClassID(a);
    }
  }

  std::vector<vqArray*> made_;
};

// The eighteen inputs of "add" after the object, with a plain signal by
// default: run 1, in-memory values, every optional input empty.
struct AddInputs {
  explicit AddInputs(Arrays& arrays, int32_t runId = 1)
      : unused(arrays.empty()),
        run(runId),
        values(arrays.timeseries(3)),
        timeDim(arrays.empty()),
        sampleDims(arrays.empty()),
        portIndex(arrays.empty()),
        channel(arrays.empty()),
        vorn(arrays.empty()),
        metaData(arrays.empty()),
        parentId(arrays.empty()) {}

  std::vector<hostsim::Arg> args() const {
    return {unused,      run,         rootSource, timeSource,  dataSource, values,
            blockSource, modelSource, signalLabel, timeDim,    sampleDims, portIndex,
            channel,     vorn,        metaData,    parentId,   rootDataSrc};
  }

  vqArray* unused;
  int32_t run;
  std::string rootSource = "root";
  std::string timeSource = "time";
  std::string dataSource = "data";
  vqArray* values;
  std::string blockSource = "model/block";
  std::string modelSource = "model";
  std::string signalLabel = "signal";
  vqArray* timeDim;
  vqArray* sampleDims;
  vqArray* portIndex;
  vqArray* channel;
  vqArray* vorn;
  vqArray* metaData;
  vqArray* parentId;
  std::string rootDataSrc = "rootData";
};

// What a call raised: the identifier ("" when it raised no host exception),
// the label and the running function's name.
struct HostError {
  std::string identifier;
  bool hasLabel = false;
  std::string label;
  bool hasFunctionName = false;
  std::string functionName;
};

inline HostError hostErrorOf(const std::function<void()>& call) {
  HostError error;
  try {
    call();
  } catch (const cvsvHostException& e) {
    error.identifier = e.identifier();
    error.hasLabel = e.hasLabel();
    error.label = e.label();
    error.hasFunctionName = e.hasFunctionName();
    error.functionName = e.functionName();
  }
  return error;
}

// The scalar value of a method's one array output, read as an int32 (the
// counts of "getRunCount", "getSignalCount", "getID"); the output is released.
inline int32_t scalarOutput(hostsim::Session& s, vqArray* repo, const std::string& method,
                            const std::vector<hostsim::Arg>& args = {}) {
  hostsim::Result r = s.call(repo, method, args);
  const int32_t value = static_cast<int32_t>(vqGetScalar(r.array(0)));
  r.release();
  return value;
}

// Reads field `name` of a 1x1 struct as a double (NaN when absent or empty).
inline double fieldScalar(const vqArray* s, const char* name) {
  const vqArray* f = vqGetField_730(s, 0, name);
  return f == nullptr || vqIsEmpty(f) ? std::numeric_limits<double>::quiet_NaN() : vqGetScalar(f);
}

inline std::string fieldText(const vqArray* s, const char* name) {
  const vqArray* f = vqGetField_730(s, 0, name);
  return f == nullptr ? std::string("<absent>") : vqArrayToStdString(f);
}

// The int32 elements of an int32 array.
inline std::vector<int32_t> int32Elements(const vqArray* a) {
  const int32_t* data = static_cast<const int32_t*>(vqGetData(a));
  return std::vector<int32_t>(data, data + vqGetNumberOfElements(a));
}

// Removes every run of the module's engine, and with them every signal and
// the host arrays it keeps, through host calls as a user would.
inline void removeEveryRun(hostsim::Session& session) {
  vqArray* object = session.construct(kRepositoryClass);
  hostsim::Result count = session.call(object, "getRunCount");
  const int32_t runs = static_cast<int32_t>(vqGetScalar(count.array(0)));
  count.release();
  std::vector<int32_t> ids;
  for (int32_t position = 1; position <= runs; ++position) {
    vqArray* at = vqCreateNumericMatrix_730(1, 1, vqINT32_CLASS, vqREAL);
    *static_cast<int32_t*>(vqGetData(at)) = position;
    hostsim::Result id = session.call(object, "getRunID", {at});
    ids.push_back(int32Elements(id.array(0)).at(0));
    id.release();
    vqDestroyArray(at);
  }
  for (int32_t id : ids) session.call(object, "removeRun", {id}).release();
  session.destroyObject(object);
}

// The fixture of every repository test: the module's engine outlives the
// test, so before the live host arrays are compared with the count at the
// start, every run it holds is removed. A fixture with a session of its own
// names it in `fixtureSession`; otherwise a session is opened for the
// removal once the test's own sessions are gone.
class RepositoryTest : public LeakCheckedTest {
 protected:
  void TearDown() override {
    if (fixtureSession != nullptr) {
      removeEveryRun(*fixtureSession);
    } else {
      hostsim::Session session(ZEB_MODULE_PATH);
      removeEveryRun(session);
    }
    LeakCheckedTest::TearDown();
  }

  hostsim::Session* fixtureSession = nullptr;
};

}  // namespace zebtest
