// Small helpers for driving the engine directly in tests: catching the
// raised identifier, making timeseries values, adding a signal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/signal_repository.h"
#include "host/exceptions.h"
#include "host/vq.h"

namespace zebtest {

// The identifier and label a call raised, or empty texts when it raised
// nothing. Identifiers without the "ZEB:zeb:" prefix, e.g. "NON_EXISTENT".
struct Raised {
  std::string identifier;
  std::string label;
  bool operator==(const Raised& other) const {
    return identifier == other.identifier && label == other.label;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Raised& r) {
  return os << "{" << r.identifier << ", \"" << r.label << "\"}";
}

template <typename F>
Raised raised(F call) {
  try {
    call();
  } catch (const cvsvHostException& e) {
    std::string id = e.identifier();
    const std::string prefix = "ZEB:zeb:";
    if (id.compare(0, prefix.size(), prefix) == 0) id = id.substr(prefix.size());
    return Raised{id, e.hasLabel() ? e.label() : std::string()};
  }
  return Raised{};
}

// A new 1xN double row.
inline vqArray* doubleRow(const std::vector<double>& values) {
  vqArray* a = vqCreateNumericMatrix_730(1, values.size(), vqDOUBLE_CLASS, vqREAL);
  double* data = static_cast<double*>(vqGetData(a));
  for (std::size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  return a;
}

// The elements of a real double array.
inline std::vector<double> doublesOf(const vqArray* a) {
  const double* data = static_cast<const double*>(vqGetData(a));
  return std::vector<double>(data, data + vqGetNumberOfElements(a));
}

// The elements of an int32 array.
inline std::vector<int32_t> int32sOf(const vqArray* a) {
  const int32_t* data = static_cast<const int32_t*>(vqGetData(a));
  return std::vector<int32_t>(data, data + vqGetNumberOfElements(a));
}

// A kept (persistent, shared) timeseries object with the given Time and Data,
// as the add method hands values to the engine.
inline zeb::VqArrayPtr timeseries(const std::vector<double>& time,
                                  const std::vector<double>& data) {
  vqArray* ts = vqCreateObject("timeseries");
  vqArray* t = doubleRow(time);
  vqArray* d = doubleRow(data);
  vqSetProperty_730(ts, 0, "Time", t);
  vqSetProperty_730(ts, 0, "Data", d);
  vqDestroyArray(t);
  vqDestroyArray(d);
  vqSetArrayScope(ts, 0);
  return zeb::makeVqArrayPtr(ts);
}

// A kept array as metadata.
inline zeb::VqArrayPtr kept(vqArray* a) {
  vqSetArrayScope(a, 0);
  return zeb::makeVqArrayPtr(a);
}

// Adds a signal with the given sources and values; the other fields take
// plain values (time dimension 1, no sample dimensions, port 0, no channel).
struct SignalSpec {
  int32_t run = 1;
  std::string dataSource = "src";
  std::string blockSource = "model/block";
  std::string signalLabel = "signal";
  std::string modelSource = "model";
  int32_t parent = 0;
  zeb::VqArrayPtr values;
  zeb::VqArrayPtr metaData;
};

inline int32_t add(zeb::SignalRepository& repo, const SignalSpec& s) {
  return repo.putData("root", "time", s.dataSource, s.values, s.blockSource, s.modelSource,
                      s.signalLabel, 1, std::vector<int32_t>(), 0, std::vector<int32_t>(),
                      "vorn", s.run, s.metaData, s.parent, "rootSrc");
}

inline int32_t add(zeb::SignalRepository& repo, int32_t run, const std::string& dataSource,
                   int32_t parent = 0) {
  SignalSpec s;
  s.run = run;
  s.dataSource = dataSource;
  s.parent = parent;
  return add(repo, s);
}

}  // namespace zebtest
