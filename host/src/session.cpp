// The host session: loads a module, walks its registration, constructs host
// objects and calls their methods through argument cells.
#include "host/session.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "host/v_dispatcher.h"
#include "internal.h"
#include "platform.h"

namespace hostsim {

using detail::fail;

namespace {

// An int32 input goes in the low 32 bits of the cell, and the high 32 bits carry these bits
// instead of a sign extension.
constexpr uint64_t kInt32Junk = 0xA5A5A5A500000000ULL;

// The text after the last dot, e.g. "pkg.sub.Cls" gives "Cls"; a name with no dot comes back
// whole. construct uses it to find the constructor method.
std::string shortName(const std::string& fullName) {
  std::string::size_type dot = fullName.rfind('.');
  return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

// Every type other than these four scalar names counts as an array, including the "any" that
// outputType answers for undeclared outputs.
bool isArrayType(const std::string& type) {
  return type != "int32 scalar" && type != "double scalar" && type != "string" &&
         type != "logical scalar";
}

const char* kindName(Arg::Kind k) {
  switch (k) {
    case Arg::Array: return "array";
    case Arg::Int32: return "int32";
    case Arg::Double: return "double";
    case Arg::String: return "string";
  }
  return "?";
}

// The declared type of input k (0-based, the object included).
const std::string& inputType(const MethodRecord& m, std::size_t k, const std::string& where) {
  // Past the declared inputs, only a method with variable inputs accepts more, and each extra
  // takes the last declared type. E.g. declared {"obj", "double scalar"} with variable inputs:
  // input 4 is "double scalar". A variable-input method with no declared inputs still aborts.
  if (k < m.inputs.size()) return m.inputs[k];
  if (!m.variableInputs || m.inputs.empty()) {
    fail("%s: %zu inputs given, but \"%s\" declares %zu", where.c_str(), k + 1, m.name.c_str(),
         m.inputs.size());
  }
  return m.inputs.back();
}

// Fills one input cell from arg, checked against the declared type.
ArgumentSlot makeInput(const Arg& arg, const std::string& type, std::size_t k,
                       const std::string& where) {
  ArgumentSlot slot;
  slot.raw = 0;
  bool ok = false;
  if (isArrayType(type)) {
    ok = arg.kind == Arg::Array;
    if (ok) {
      // An array input must be non-null and still live. Both this and a kind that does not match
      // the type abort the process rather than throw.
      if (arg.array == nullptr || !isLiveArray(arg.array)) {
        fail("%s: input %zu is not a live host array", where.c_str(), k);
      }
      slot.array = arg.array;
    }
  } else if (type == "int32 scalar") {
    ok = arg.kind == Arg::Int32;
    // E.g. arg.i = -1 gives 0xA5A5A5A5FFFFFFFF; only the low four bytes hold the value.
    if (ok) slot.raw = kInt32Junk | static_cast<uint32_t>(arg.i);
  } else if (type == "double scalar") {
    ok = arg.kind == Arg::Double;
    if (ok) slot.doubleValue = arg.d;
  } else if (type == "string") {
    ok = arg.kind == Arg::String;
    // The cell points into arg.s, so arg must stay alive until invoke returns. Every caller keeps
    // its argument vector alive through the call.
    if (ok) slot.string = arg.s.c_str();
  }
  if (!ok) {
    fail("%s: input %zu is declared \"%s\" but a %s argument was given", where.c_str(), k,
         type.c_str(), kindName(arg.kind));
  }
  return slot;
}

// Past the declared outputs, the last declared type repeats; with none declared the answer is
// "any", which isArrayType counts as an array.
std::string outputType(const MethodRecord& m, std::size_t k) {
  if (k < m.outputs.size()) return m.outputs[k];
  return m.outputs.empty() ? std::string("any") : m.outputs.back();
}

// Receives what one package's defineContents registers. Sub-packages are appended to the very
// vector the session is walking, so they are walked in turn, and classes go to classes. A null
// info is only recorded, as "<prefix>.(null)".
class PackageTarget : public vkesh::KeshPackageTarget {
 public:
  PackageTarget(std::vector<PackageRecord>& packages, std::vector<ClassRecord>& classes,
                const std::string& prefix)
      : packages_(packages), classes_(classes), prefix_(prefix) {}
  void addSubPackage(vkesh::KeshPackageInfo* info) override {
    if (info == nullptr) {
      detail::recordRegistration(prefix_ + ".(null)");
      return;
    }
    PackageRecord r;
    // E.g. prefix "top" and name "sub" give "top.sub", which becomes the prefix when that
    // sub-package is walked.
    r.fullName = prefix_ + "." + info->getName();
    r.info = info;
    packages_.push_back(r);
    detail::recordRegistration(r.fullName);
  }
  void addClass(vkesh::KeshClassInfo* info) override {
    if (info == nullptr) {
      detail::recordRegistration(prefix_ + ".(null)");
      return;
    }
    ClassRecord r;
    r.fullName = prefix_ + "." + info->getName();
    r.info = info;
    classes_.push_back(r);
    detail::recordRegistration(r.fullName);
  }

 private:
  std::vector<PackageRecord>& packages_;
  std::vector<ClassRecord>& classes_;
  std::string prefix_;
};

// Receives one class's methods and copies each signature's input and output type names and
// variable flags into the record. invokeMethod and the input checks read only these copies.
class MethodTarget : public vkesh::KeshMethodTarget {
 public:
  MethodTarget(std::vector<MethodRecord>& methods, const std::string& prefix)
      : methods_(methods), prefix_(prefix) {}
  void addMethod(vkesh::KeshMethodInfo* info) override {
    if (info == nullptr) {
      detail::recordRegistration(prefix_ + ".(null)");
      return;
    }
    MethodRecord r;
    r.info = info;
    methods_.push_back(r);  // owned from here on, whatever follows
    MethodRecord& m = methods_.back();
    m.name = info->getName();
    // A method without a signature keeps empty input and output lists.
    if (const vkesh::KeshMethodSignature* sig = info->getSignature()) {
      for (const vkesh::KeshNameID& t : sig->inputs()) m.inputs.emplace_back(t.c_str());
      for (const vkesh::KeshNameID& t : sig->outputs()) m.outputs.emplace_back(t.c_str());
      m.variableInputs = sig->hasVariableInputs();
      m.variableOutputs = sig->hasVariableOutputs();
    }
    detail::recordRegistration(prefix_ + "." + m.name);
  }

 private:
  std::vector<MethodRecord>& methods_;
  std::string prefix_;
};

// Deletes every method info first, then every class info, then every package info, each list from
// its last entry back, and leaves the vectors empty. Both the session's destructor and its failed
// construction end here.
void deleteAll(std::vector<PackageRecord>& packages, std::vector<ClassRecord>& classes) {
  for (auto c = classes.rbegin(); c != classes.rend(); ++c) {
    for (auto m = c->methods.rbegin(); m != c->methods.rend(); ++m) delete m->info;
    c->methods.clear();
  }
  for (auto c = classes.rbegin(); c != classes.rend(); ++c) delete c->info;
  classes.clear();
  for (auto p = packages.rbegin(); p != packages.rend(); ++p) delete p->info;
  packages.clear();
}

}  // namespace

// ---- records and results -----------------------------------------------------

const MethodRecord* ClassRecord::method(const std::string& name) const {
  // The first method with the name wins; null when there is none. The constructor is the method
  // named like the class's short name.
  for (const MethodRecord& m : methods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

bool Result::written(std::size_t i) const {
  // An index past the cells aborts. A cell counts as written once invoke has changed raw away from
  // kUnwritten.
  if (i >= cells.size()) fail("Result: no output cell %zu (%zu cells)", i, cells.size());
  return cells[i].raw != kUnwritten;
}

vqArray* Result::array(std::size_t i) const {
  if (!written(i)) fail("Result: output %zu was not written", i);
  return cells[i].array;
}

int32_t Result::int32(std::size_t i) const {
  if (!written(i)) fail("Result: output %zu was not written", i);
  const int64_t v = cells[i].int64Value;
  // The callee must write the int32 sign-extended over 8 bytes. E.g. -5 as 0xFFFFFFFFFFFFFFFB
  // passes, but 0x00000000FFFFFFFB reads as 4294967291 and aborts.
  if (v < INT32_MIN || v > INT32_MAX) {
    fail("Result: int32 output %zu is not sign-extended over 8 bytes (0x%016llx)", i,
         static_cast<unsigned long long>(cells[i].raw));
  }
  return static_cast<int32_t>(v);
}

bool Result::logical(std::size_t i) const {
  if (!written(i)) fail("Result: output %zu was not written", i);
  // All 8 bytes must hold exactly 0 or 1; e.g. 0x100 aborts even though its low byte is 0.
  if (cells[i].raw > 1) {
    fail("Result: logical output %zu is not 0 or 1 over 8 bytes (0x%016llx)", i,
         static_cast<unsigned long long>(cells[i].raw));
  }
  return cells[i].raw == 1;
}

void Result::release() {
  // Arrays already destroyed elsewhere are skipped, so release may follow a destroy and may run
  // twice.
  for (vqArray* a : owned) {
    if (isLiveArray(a)) vqDestroyArray(a);
  }
  owned.clear();
}

// ---- session -------------------------------------------------------------------

Session::Session(const std::string& modulePath, const std::string& moduleName)
    : moduleName_(moduleName) {
  // As a host does, a loaded module stays mapped for the life of the process:
  // its process-wide state (the engine object, kept arrays) stays reachable
  // after the session ends, and a later session in the same process sees it.
  std::string why;
  handle_ = platform::loadLibrary(modulePath, why);
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot load module " + modulePath + ": " + why);
  }
  // The module's entry point is VRInitialize_<moduleName>. Without it, the library reference is
  // dropped and construction throws, so the destructor never runs for this session.
  typedef void (*InitFn)();
  InitFn init = reinterpret_cast<InitFn>(
      platform::librarySymbol(handle_, ("VRInitialize_" + moduleName).c_str()));
  if (init == nullptr) {
    platform::unloadLibrary(handle_);
    handle_ = nullptr;
    throw std::runtime_error("module " + modulePath + " has no VRInitialize_" + moduleName);
  }
  detail::takePendingPackages();  // nothing from an earlier session carries over
  try {
    init();
    // During init, the module hands its top-level packages to KeshPackage::addPackage; they are
    // collected here, and a top-level package's full name is its bare name.
    for (vkesh::KeshPackageInfo* info : detail::takePendingPackages()) {
      PackageRecord r;
      r.fullName = info->getName();
      r.info = info;
      packages_.push_back(r);
      detail::recordRegistration(r.fullName);
    }
    // Indexes rather than iterators or references are used because addSubPackage's push_back may
    // reallocate packages_. Sub-packages added here are reached later in this same loop, so
    // packages are walked level by level.
    for (std::size_t i = 0; i < packages_.size(); ++i) {  // grows while walked
      PackageTarget target(packages_, classes_, packages_[i].fullName);
      packages_[i].info->defineContents(target);
    }
    // Methods are gathered only after every package has been walked; classes_ no longer grows, so
    // the references from this range-for stay valid.
    for (ClassRecord& c : classes_) {
      MethodTarget target(c.methods, c.fullName);
      c.info->defineMethods(target);
    }
  } catch (...) {
    // On any exception, packages handed over but not yet taken are gathered too, so deleteAll
    // frees them with everything already registered. The library reference is then dropped, and
    // the exception is rethrown.
    for (vkesh::KeshPackageInfo* info : detail::takePendingPackages()) {
      PackageRecord r;
      r.info = info;
      packages_.push_back(r);
    }
    deleteAll(packages_, classes_);
    platform::unloadLibrary(handle_);
    handle_ = nullptr;
    throw;
  }
}

std::string Session::defaultModulePath() {
  // ZEB_MODULE_PATH wins. Otherwise the module is looked for relative to the folder of the library
  // that holds vqDestroyArray, or relative to "." when that file is unknown. E.g. host
  // "/x/libhost.so" gives "/x/" followed by HOSTSIM_MODULE_FROM_HOST_FOLDER.
  if (const char* env = std::getenv("ZEB_MODULE_PATH")) return env;
  const std::string host = platform::libraryFileOf(reinterpret_cast<const void*>(&vqDestroyArray));
  const std::string::size_type separator = host.find_last_of("/\\");
  const std::string dir = separator == std::string::npos ? "." : host.substr(0, separator);
  return dir + "/" + HOSTSIM_MODULE_FROM_HOST_FOLDER;
}

Session::~Session() {
  if (handle_ == nullptr) return;
  typedef void (*TerminateFn)();
  // VRTerminate_<moduleName> is optional. It runs while every info object still exists, and before
  // they are deleted and the library reference is dropped.
  if (TerminateFn terminate = reinterpret_cast<TerminateFn>(
          platform::librarySymbol(handle_, ("VRTerminate_" + moduleName_).c_str()))) {
    terminate();
  }
  deleteAll(packages_, classes_);
  platform::unloadLibrary(handle_);
}

bool isLibraryLoaded(const std::string& path) { return platform::isLibraryLoaded(path); }

void* Session::symbol(const char* name) const { return platform::librarySymbol(handle_, name); }

// A linear search by full name. An unknown class throws out_of_range, while argument errors abort.
const ClassRecord& Session::cls(const std::string& fullName) const {
  for (const ClassRecord& c : classes_) {
    if (c.fullName == fullName) return c;
  }
  throw std::out_of_range("no class " + fullName + " registered");
}

namespace {

// Runs one invoke of m inside a host function scope and a host call.
Result invokeMethod(const MethodRecord& m, const std::vector<ArgumentSlot>& inputsIn,
                    int32_t nargout, vqArray* constructing, const std::string& where) {
  // invoke gets a pointer into this copy, so anything it writes into the input cells never reaches
  // the caller's vector.
  std::vector<ArgumentSlot> inputs(inputsIn);
  // A negative nargout asks for as many outputs as are declared. More than that is allowed only
  // for variable outputs and widens the cell list: e.g. 2 declared and nargout 4 give 4 cells.
  const int32_t outputCount = nargout < 0 ? static_cast<int32_t>(m.outputs.size()) : nargout;
  std::size_t cellCount = m.outputs.size();
  if (static_cast<std::size_t>(outputCount) > cellCount) {
    if (!m.variableOutputs) {
      fail("%s: %d outputs asked for, but \"%s\" declares %zu", where.c_str(), outputCount,
           m.name.c_str(), m.outputs.size());
    }
    cellCount = static_cast<std::size_t>(outputCount);
  }
  Result result;
  // At least one cell is made, so invoke always gets a valid pointer; the extra cell is dropped
  // again before returning.
  result.cells.assign(cellCount == 0 ? 1 : cellCount, ArgumentSlot());
  for (ArgumentSlot& c : result.cells) c.raw = kUnwritten;
  // During construction cell 0 already holds the object, so it counts as written even if the
  // constructor never sets it.
  if (constructing != nullptr) result.cells[0].array = constructing;
  result.outputCount = outputCount;
  // Room for the output arrays is made before the call, so that nothing
  // after it can run out of memory: a call that ran through stays done, and
  // no output is kept that the caller never receives.
  result.owned.reserve(cellCount);
  {
    HostCallScope scope(m.name);
    // invoke gets outputCount by address and may change it; the caller sees the final value in
    // result.outputCount.
    m.info->invoke(nullptr, &result.outputCount, result.cells.data(),
                   static_cast<int32_t>(inputs.size()), inputs.empty() ? nullptr : inputs.data());
    // Output arrays go back to the caller before the call's temporaries die.
    for (std::size_t i = 0; i < cellCount; ++i) {
      // Only written cells of array type are collected. The object being constructed and null
      // arrays are skipped, and every other array must be live, not in the internal form, and in
      // only one cell.
      if (!isArrayType(outputType(m, i)) || result.cells[i].raw == kUnwritten) continue;
      vqArray* a = result.cells[i].array;
      if (a == constructing && constructing != nullptr) continue;
      if (a == nullptr) continue;
      if (!isLiveArray(a)) fail("%s: output %zu is not a live host array", where.c_str(), i);
      if (detail::isInternal(a)) {
        fail("%s: output %zu is an array in the internal form (a stored value handed out)",
             where.c_str(), i);
      }
      if (std::find(result.owned.begin(), result.owned.end(), a) != result.owned.end()) {
        fail("%s: the same array is in two output cells", where.c_str());
      }
      result.owned.push_back(a);  // reserved: does not allocate
    }
    // Runs inside the scope, so keepArray acts before endCall; these arrays are destroyed only
    // when the caller calls Result::release.
    for (vqArray* a : result.owned) keepArray(a);
  }
  // For zero outputs the extra cell is removed, and callers see an empty cells list.
  if (cellCount == 0) result.cells.clear();
  return result;
}

}  // namespace

vqArray* Session::construct(const std::string& classFullName, const std::vector<Arg>& args) {
  const ClassRecord& c = cls(classFullName);
  const std::string name = shortName(classFullName);
  const MethodRecord* ctor = c.method(name);
  const std::string where = "construct " + classFullName;
  vqArray* obj = nullptr;
  {
    HostCallScope scope(name);
    // The native instance exists before the interface wraps it; if the wrapping throws, nothing
    // else holds the instance, so it is destroyed here.
    void* native = c.info->createInstance(nullptr, 0, nullptr);
    vkesh::KeshInterface* iface = nullptr;
    try {
      iface = new vkesh::KeshInterface(c.info, vkesh::KeshNameID(classFullName.c_str()), native);
    } catch (...) {
      c.info->destroyInstance(nullptr, native);
      throw;
    }
    // Until the array holds it, this reference does: should making the array
    // fail, letting go of it deletes the object and its native instance.
    const vkesh::KeshInterfacePtr held(iface);
    obj = detail::createObjectArray(iface, classFullName.c_str(), nullptr);
    if (obj == nullptr) throw vkesh::KeshOutOfMemoryException();
    vqSetArrayScope(obj, 0);
  }
  // A class with no method named like its short name gets no constructor call, and its object
  // comes back as it is.
  if (ctor == nullptr) return obj;
  try {
    std::vector<ArgumentSlot> inputs;
    for (std::size_t k = 0; k < args.size(); ++k) {
      inputs.push_back(makeInput(args[k], inputType(*ctor, k, where), k, where));
    }
    // inputType already aborts on too many inputs; for a fixed count, too few are caught here
    // after the cells are built.
    if (!ctor->variableInputs && inputs.size() != ctor->inputs.size()) {
      fail("%s: %zu inputs given, but \"%s\" declares %zu", where.c_str(), inputs.size(),
           ctor->name.c_str(), ctor->inputs.size());
    }
    // nargout -1 asks for the constructor's declared outputs, and cell 0 starts out holding obj.
    Result r = invokeMethod(*ctor, inputs, -1, obj, where);
    r.release();  // a constructor hands back nothing but the object
  } catch (...) {
    // Any exception after the array exists, including one thrown by the constructor, deletes the
    // object and destroys its array before rethrowing.
    destroyObject(obj);
    throw;
  }
  return obj;
}

Result Session::call(vqArray* obj, const std::string& method, const std::vector<Arg>& args,
                     int32_t nargout) {
  if (obj == nullptr || !isLiveArray(obj)) fail("call \"%s\": the object is not a live array", method.c_str());
  if (vqGetClassID(obj) != vqKESH_OBJECT_CLASS) {
    fail("call \"%s\": the object is not a class-object array", method.c_str());
  }
  // The class is found from the array's own class name, and the object becomes input 0, ahead of
  // the caller's arguments.
  const ClassRecord& c = cls(vqGetClassName(obj));
  std::vector<Arg> all;
  all.reserve(args.size() + 1);
  all.emplace_back(obj);
  all.insert(all.end(), args.begin(), args.end());
  return callRaw(c.fullName, method, all, nargout);
}

Result Session::callRaw(const std::string& classFullName, const std::string& method,
                        const std::vector<Arg>& inputs, int32_t nargout, vqArray* constructing) {
  const ClassRecord& c = cls(classFullName);
  const MethodRecord* m = c.method(method);
  if (m == nullptr) fail("class %s has no method \"%s\"", classFullName.c_str(), method.c_str());
  const std::string where = classFullName + "." + method;
  std::vector<ArgumentSlot> cells;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    cells.push_back(makeInput(inputs[k], inputType(*m, k, where), k, where));
  }
  // At least the declared inputs are required. For a fixed count the total must match; inputType
  // has already aborted on extra inputs.
  if (cells.size() < m->inputs.size() || (!m->variableInputs && cells.size() != m->inputs.size())) {
    fail("%s: %zu inputs given, but \"%s\" declares %zu%s", where.c_str(), cells.size(),
         m->name.c_str(), m->inputs.size(), m->variableInputs ? " or more" : "");
  }
  return invokeMethod(*m, cells, nargout, constructing, where);
}

void Session::destroyObject(vqArray* obj) {
  if (obj == nullptr || !isLiveArray(obj)) fail("destroyObject: the object is not a live array");
  {
    // p holds the element's reference only inside this block, so it is let go before
    // vqDestroyArray runs. An object that is already invalid is not deleted a second time.
    vkesh::KeshInterfacePtr p = omGetArrayElement(obj, 0);
    if (p && !p->isInvalid()) p->deleteObject(nullptr);
  }
  vqDestroyArray(obj);
}

// ---- host call scope --------------------------------------------------------------

HostCallScope::HostCallScope(const std::string& function) {
  // The function scope is entered before beginCall, and the destructor leaves it after endCall, so
  // every host call nests inside its named scope.
  Vdispatcher::pDMain->enterFunction(function);
  beginCall();
}

HostCallScope::~HostCallScope() {
  endCall();
  Vdispatcher::pDMain->leaveFunction();
}

}  // namespace hostsim
