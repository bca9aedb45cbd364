// A host session: loads a module as the host does, walks its registration,
// constructs objects and calls their methods through argument cells.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "host/cv_services.h"
#include "host/testing.h"
#include "host/vkesh.h"

namespace hostsim {

struct MethodRecord {
  std::string name;
  std::vector<std::string> inputs;   // declared input type names
  std::vector<std::string> outputs;  // declared output type names
  bool variableInputs = false;
  bool variableOutputs = false;
  vkesh::KeshMethodInfo* info = nullptr;  // owned by the session
};

struct HOST_API ClassRecord {
  std::string fullName;  // "Corvane.zeb.SignalRepository"
  vkesh::KeshClassInfo* info = nullptr;  // owned by the session
  std::vector<MethodRecord> methods;     // in registration order
  const MethodRecord* method(const std::string& name) const;  // null when absent
};

struct PackageRecord {
  std::string fullName;  // "Corvane", "Corvane.zeb"
  vkesh::KeshPackageInfo* info = nullptr;  // owned by the session
};

// One argument of a call, matched against the declared type of its slot.
struct Arg {
  enum Kind { Array, Int32, Double, String } kind;
  vqArray* array = nullptr;
  int32_t i = 0;
  double d = 0;
  std::string s;
  Arg(vqArray* a) : kind(Array), array(a) {}
  Arg(int32_t v) : kind(Int32), i(v) {}
  Arg(double v) : kind(Double), d(v) {}
  Arg(const char* v) : kind(String), s(v) {}
  Arg(const std::string& v) : kind(String), s(v) {}
};

// What a call gave back. Output arrays belong to the caller (destroy them,
// or let the Result do it).
struct HOST_API Result {
  int32_t outputCount = 0;          // as the method left it
  std::vector<ArgumentSlot> cells;  // one per declared output; unwritten cells hold kUnwritten
  bool written(std::size_t i) const;
  vqArray* array(std::size_t i) const;
  int32_t int32(std::size_t i) const;  // an "int32 scalar" output (checks sign extension)
  bool logical(std::size_t i) const;   // a "logical scalar" output (checks 0/1 over 8 bytes)
  // Releases every output array still held.
  void release();
  std::vector<vqArray*> owned;  // output arrays not yet released
};

constexpr uint64_t kUnwritten = 0xDEADBEEFCAFEF00DULL;

class HOST_API Session {
 public:
  // Loads the module from path (dlopen, LoadLibrary) and calls
  // VRInitialize_<name>, then walks every package, class and method. Throws
  // std::runtime_error on a load failure.
  explicit Session(const std::string& modulePath, const std::string& moduleName = "zebvkesh");
  // The module library built next to the tests.
  static std::string defaultModulePath();
  ~Session();  // deletes the infos and method objects, unloads the module

  void* symbol(const char* name) const;  // an exported symbol of the module, or null

  const std::vector<PackageRecord>& packages() const { return packages_; }
  const std::vector<ClassRecord>& classes() const { return classes_; }
  const ClassRecord& cls(const std::string& fullName) const;  // throws when absent

  // Constructs a host object: createInstance, then the class's constructor
  // method (named as the class) with args. Returns the object's array
  // (1x1, class 17), which the caller owns (destroyObject).
  vqArray* construct(const std::string& classFullName, const std::vector<Arg>& args = {});
  // Calls method on obj: inputs[0] = obj, then args typed by the signature.
  // nargout: the output count handed to the invoke (default: declared count).
  // Runs inside a host-function scope named after the method and a host call
  // (temporaries). Host exceptions propagate unchanged.
  Result call(vqArray* obj, const std::string& method, const std::vector<Arg>& args = {},
              int32_t nargout = -1);
  // Calls a method whose first input is not the object (e.g. "getSignal",
  // whose object arrives in an "any" cell): every input given explicitly.
  Result callRaw(const std::string& classFullName, const std::string& method,
                 const std::vector<Arg>& inputs, int32_t nargout = -1,
                 vqArray* constructing = nullptr);
  // The host object goes away: deleteObject (if still valid), then the
  // array is destroyed.
  void destroyObject(vqArray* obj);

 private:
  void* handle_ = nullptr;
  std::string moduleName_;
  std::vector<PackageRecord> packages_;
  std::vector<ClassRecord> classes_;
};

// While it lives, a host function named `function` is running and a host
// call is open (its temporaries die with it), as when the host runs module
// code; for tests that drive the engine directly.
class HOST_API HostCallScope {
 public:
  explicit HostCallScope(const std::string& function);
  ~HostCallScope();
  HostCallScope(const HostCallScope&) = delete;
  HostCallScope& operator=(const HostCallScope&) = delete;
};

}  // namespace hostsim
