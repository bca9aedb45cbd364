// The host array API (libvq): a small array model with a registry of live
// arrays, per-call temporaries and the internal form of the class-object
// system. Every entry point checks its array arguments against the registry
// and aborts loudly on a broken rule (in benchmark mode, only against null).
// Array shells and data blocks count against the allocation failure switch
// (hostsim::failAllocation): a creator that cannot make one of them gives
// null and leaves nothing of what it made behind.
#include "host/vq.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/testing.h"
#include "host/vkesh.h"
#include "internal.h"

using hostsim::detail::fail;

namespace {

// A data block shared by shared-data copies.
struct Buffer {
  void* p = nullptr;  // null when bytes == 0
  std::size_t bytes = 0;
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { std::free(p); }
};

typedef std::vector<std::pair<std::string, vqArray*>> PropertyList;

}  // namespace

struct vqArray {
  // Shells come from malloc, apart from the program's ordinary allocations.
  static void* operator new(std::size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  static void operator delete(void* p) noexcept { std::free(p); }

  std::uint64_t serial = 0;
  vqClassID cls = vqUNKNOWN_CLASS;
  std::vector<std::size_t> dims;
  bool complex = false;
  std::shared_ptr<Buffer> real, imag;           // numeric, logical, char
  std::vector<std::string> fields;              // struct
  std::vector<vqArray*> children;               // struct (element * nfields + field), cell
  std::string className;                        // class 17 and 18
  bool hasSubclass = false;                     // class 17
  std::string subclass;                         // class 17
  std::vector<vkesh::KeshInterface*> objects;   // class 17, one reference each
  std::vector<PropertyList> props;              // class 18, one list per element

  vqArray* parent = nullptr;  // owning struct, cell or object
  bool persistent = false;
  bool kept = false;
  bool internal = false;

  std::size_t numel() const {
    std::size_t n = 1;
    for (std::size_t d : dims) n *= d;
    return n;
  }
};

namespace {

using hostsim::detail::HostAllocator;

typedef std::pair<vqArray*, std::uint64_t> Temp;
struct Call {
  std::vector<Temp, HostAllocator<Temp>> temps;
};

struct Registry {
  std::unordered_map<const vqArray*, std::uint64_t, std::hash<const vqArray*>,
                     std::equal_to<const vqArray*>,
                     HostAllocator<std::pair<const vqArray* const, std::uint64_t>>>
      live;
  std::uint64_t nextSerial = 1;
  std::vector<Call, HostAllocator<Call>> calls;
  // Destroyed shells are kept a while before their memory is reused, so that
  // a use after destroy finds no live array at that address.
  std::deque<vqArray*, HostAllocator<vqArray*>> graveyard;
  long internalConversions = 0;
  long externalConversions = 0;
  // Benchmark mode (see host/testing.h): no registry look-up per array
  // argument, no graveyard.
  bool benchmarkMode = false;
};

Registry& reg() {
  // Never destroyed: arrays may die during exit.
  static Registry* r = new (std::malloc(sizeof(Registry))) Registry;
  return *r;
}

constexpr std::size_t kGraveyardSize = 1 << 16;

bool isLive(const vqArray* a) {
  if (a == nullptr) return false;
  return reg().live.count(a) != 0;
}

void check(const vqArray* a, const char* function) {
  if (a == nullptr) fail("%s: null array", function);
  if (!reg().benchmarkMode && !isLive(a)) {
    fail("%s: array %p is not a live host array (destroyed already, or never made by the host)",
         function, static_cast<const void*>(a));
  }
}

bool isNumericClass(vqClassID c) { return c >= vqDOUBLE_CLASS && c <= vqUINT64_CLASS; }
bool hasDataBuffer(vqClassID c) {
  return isNumericClass(c) || c == vqLOGICAL_CLASS || c == vqCHAR_CLASS;
}

std::size_t elementSize(vqClassID c) {
  switch (c) {
    case vqDOUBLE_CLASS: return 8;
    case vqSINGLE_CLASS: return 4;
    case vqLOGICAL_CLASS: return 1;
    case vqCHAR_CLASS: return 2;
    case vqINT8_CLASS: case vqUINT8_CLASS: return 1;
    case vqINT16_CLASS: case vqUINT16_CLASS: return 2;
    case vqINT32_CLASS: case vqUINT32_CLASS: return 4;
    case vqINT64_CLASS: case vqUINT64_CLASS: return 8;
    default: return sizeof(void*);
  }
}

const char* builtinClassName(vqClassID c) {
  switch (c) {
    case vqSTRUCT_CLASS: return "struct";
    case vqLOGICAL_CLASS: return "logical";
    case vqCHAR_CLASS: return "char";
    case vqCELL_CLASS: return "cell";
    case vqDOUBLE_CLASS: return "double";
    case vqSINGLE_CLASS: return "single";
    case vqINT8_CLASS: return "int8";
    case vqUINT8_CLASS: return "uint8";
    case vqINT16_CLASS: return "int16";
    case vqUINT16_CLASS: return "uint16";
    case vqINT32_CLASS: return "int32";
    case vqUINT32_CLASS: return "uint32";
    case vqINT64_CLASS: return "int64";
    case vqUINT64_CLASS: return "uint64";
    default: return nullptr;
  }
}

// Dimensions as the host keeps them: at least two, trailing singleton
// dimensions past the second dropped.
std::vector<std::size_t> normalDims(std::size_t ndim, const std::size_t* dims) {
  std::vector<std::size_t> d;
  for (std::size_t i = 0; i < ndim; ++i) d.push_back(dims[i]);
  if (d.empty()) d.push_back(0);
  while (d.size() < 2) d.push_back(d[0] == 0 && ndim == 0 ? 0 : 1);
  while (d.size() > 2 && d.back() == 1) d.pop_back();
  return d;
}

// Element count of dims, or false when it overflows.
bool countOf(const std::vector<std::size_t>& dims, std::size_t elemSize, std::size_t* n) {
  std::size_t count = 1;
  for (std::size_t d : dims) {
    if (d != 0 && count > std::numeric_limits<std::size_t>::max() / d) return false;
    count *= d;
  }
  if (count != 0 && elemSize > std::numeric_limits<std::size_t>::max() / count) return false;
  *n = count;
  return true;
}

// A zero-filled data block; null shared pointer when memory runs out. The
// allocation failure switch counts every block, empty ones included.
std::shared_ptr<Buffer> newBuffer(std::size_t bytes) {
  if (hostsim::detail::allocationFails()) return nullptr;
  std::shared_ptr<Buffer> b = std::make_shared<Buffer>();
  b->bytes = bytes;
  if (bytes != 0) {
    b->p = std::calloc(bytes, 1);
    if (b->p == nullptr) return nullptr;
  }
  return b;
}

// Sets *out to a new block holding a copy of src's data (to nothing when src
// is nothing); false when memory runs out, *out untouched.
bool copyBuffer(const std::shared_ptr<Buffer>& src, std::shared_ptr<Buffer>* out) {
  if (!src) {
    out->reset();
    return true;
  }
  std::shared_ptr<Buffer> b = newBuffer(src->bytes);
  if (!b) return false;
  if (src->bytes != 0) std::memcpy(b->p, src->p, src->bytes);
  *out = std::move(b);
  return true;
}

// Registers a new array: a temporary of the running call, or persistent
// when no call runs. Null when memory runs out: the allocation failure
// switch counts every shell.
vqArray* newArray(vqClassID cls, std::vector<std::size_t> dims) {
  if (hostsim::detail::allocationFails()) return nullptr;
  Registry& r = reg();
  std::unique_ptr<vqArray> a(new vqArray);
  a->serial = r.nextSerial++;
  a->cls = cls;
  a->dims = std::move(dims);
  r.live.emplace(a.get(), a->serial);
  if (r.calls.empty()) {
    a->persistent = true;
  } else {
    try {
      r.calls.back().temps.emplace_back(a.get(), a->serial);
    } catch (...) {
      r.live.erase(a.get());
      throw;
    }
  }
  return a.release();
}

void bury(vqArray* a) {
  Registry& r = reg();
  r.live.erase(a);
  if (r.benchmarkMode) {
    delete a;  // the shell's memory may serve the next array
    return;
  }
  // Release the contents now; keep the shell for a while.
  a->real.reset();
  a->imag.reset();
  std::vector<std::size_t>().swap(a->dims);
  std::vector<std::string>().swap(a->fields);
  std::vector<vqArray*>().swap(a->children);
  std::vector<PropertyList>().swap(a->props);
  std::string().swap(a->className);
  std::string().swap(a->subclass);
  a->cls = vqUNKNOWN_CLASS;
  r.graveyard.push_back(a);
  if (r.graveyard.size() > kGraveyardSize) {
    delete r.graveyard.front();
    r.graveyard.pop_front();
  }
}

// Destroys a and everything it owns.
void destroyTree(vqArray* a) {
  for (vqArray* c : a->children) {
    if (c != nullptr) destroyTree(c);
  }
  for (PropertyList& list : a->props) {
    for (auto& p : list) destroyTree(p.second);
  }
  std::vector<vkesh::KeshInterface*> objects;
  objects.swap(a->objects);
  bury(a);
  for (vkesh::KeshInterface* o : objects) o->release();
}

// An array in the making. Unless it is finished (done), the guard destroys
// what was made of it and forgets the temporaries registered for it since
// the guard began, whether the making gave up (memory ran out) or threw: a
// creation that fails leaves no array behind, and the running call's list
// of temporaries as it was.
class Making {
 public:
  Making() : mark_(hostsim::detail::tempMark()) {}
  ~Making() {
    if (a_ != nullptr) hostsim::detail::discardArray(a_, mark_);
  }
  Making(const Making&) = delete;
  Making& operator=(const Making&) = delete;
  // The array being made (null when its shell could not be made).
  vqArray* hold(vqArray* a) {
    a_ = a;
    return a;
  }
  vqArray* done() {
    vqArray* a = a_;
    a_ = nullptr;
    return a;
  }

 private:
  hostsim::detail::TempMark mark_;
  vqArray* a_ = nullptr;
};

// A copy of a, but for the lifetime marks: children and property values are
// deep-copied with their data and owned by the copy; a's own data is copied,
// or shared when shareData; the objects of a class-object array are the
// same objects, one more reference each. Null when an array or a data block
// cannot be made; nothing made for the copy is left then.
vqArray* copyArray(const vqArray* a, bool shareData) {
  Making making;
  vqArray* c = making.hold(newArray(a->cls, a->dims));
  if (c == nullptr) return nullptr;
  c->complex = a->complex;
  c->fields = a->fields;
  c->className = a->className;
  c->hasSubclass = a->hasSubclass;
  c->subclass = a->subclass;
  if (shareData) {
    c->real = a->real;
    c->imag = a->imag;
  } else if (!copyBuffer(a->real, &c->real) || !copyBuffer(a->imag, &c->imag)) {
    return nullptr;
  }
  // Each piece goes to its place in the copy as soon as it is made, with
  // nothing that may throw in between, so that when the copy is given up
  // everything made for it goes with it.
  c->children.reserve(a->children.size());
  for (const vqArray* child : a->children) {
    vqArray* d = nullptr;
    if (child != nullptr) {
      d = copyArray(child, false);
      if (d == nullptr) return nullptr;
    }
    c->children.push_back(d);  // reserved: does not allocate
    if (d != nullptr) d->parent = c;
  }
  c->props.reserve(a->props.size());
  for (const PropertyList& list : a->props) {
    c->props.emplace_back();  // reserved: does not allocate
    PropertyList& copy = c->props.back();
    copy.reserve(list.size());
    for (const auto& p : list) {
      std::string name = p.first;
      vqArray* d = copyArray(p.second, false);
      if (d == nullptr) return nullptr;
      copy.emplace_back(std::move(name), d);  // reserved: does not allocate
      d->parent = c;
    }
  }
  // Reserved first, so that no reference is taken that the copy then fails
  // to hold.
  c->objects.reserve(a->objects.size());
  for (vkesh::KeshInterface* o : a->objects) {
    o->addRef();
    c->objects.push_back(o);
  }
  return making.done();
}

vqArray* duplicate(const vqArray* a) { return copyArray(a, false); }

vqArray* sharedDataCopy(const vqArray* a) { return copyArray(a, true); }

vqArray* createData(std::vector<std::size_t> dims, vqClassID cls, bool complex,
                    const char* function) {
  if (!hasDataBuffer(cls)) fail("%s: class id %d is not a numeric, logical or char class", function, cls);
  if (complex && !isNumericClass(cls)) fail("%s: only numeric arrays may be complex", function);
  std::size_t n = 0;
  if (!countOf(dims, elementSize(cls), &n)) return nullptr;
  std::shared_ptr<Buffer> real = newBuffer(n * elementSize(cls));
  if (!real) return nullptr;
  std::shared_ptr<Buffer> imag;
  if (complex) {
    imag = newBuffer(n * elementSize(cls));
    if (!imag) return nullptr;
  }
  vqArray* a = newArray(cls, std::move(dims));
  if (a == nullptr) return nullptr;
  a->complex = complex;
  a->real = std::move(real);
  a->imag = std::move(imag);
  return a;
}

void checkNewChild(vqArray* owner, vqArray* value, const char* function) {
  check(value, function);
  if (value->parent != nullptr) fail("%s: the value is already owned by another array", function);
  if (value->internal) fail("%s: the value is in the class-object system's internal form", function);
  for (const vqArray* p = owner; p != nullptr; p = p->parent) {
    if (p == value) fail("%s: an array cannot own itself or its own owner", function);
  }
}

// Hands value to owner in slot, destroying what was there.
void adopt(vqArray* owner, vqArray*& slot, vqArray* value, const char* function) {
  if (value != nullptr && slot == value) return;  // already there
  if (value != nullptr) checkNewChild(owner, value, function);
  if (slot != nullptr) destroyTree(slot);
  slot = value;
  if (value != nullptr) value->parent = owner;
}

template <typename T>
T readAs(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

double firstAsDouble(const vqArray* a) {
  if (a->numel() == 0 || !a->real || a->real->p == nullptr) return 0.0;
  const void* p = a->real->p;
  switch (a->cls) {
    case vqDOUBLE_CLASS: return readAs<double>(p);
    case vqSINGLE_CLASS: return readAs<float>(p);
    case vqLOGICAL_CLASS: return readAs<std::uint8_t>(p) != 0 ? 1.0 : 0.0;
    case vqCHAR_CLASS: return readAs<vqChar>(p);
    case vqINT8_CLASS: return readAs<std::int8_t>(p);
    case vqUINT8_CLASS: return readAs<std::uint8_t>(p);
    case vqINT16_CLASS: return readAs<std::int16_t>(p);
    case vqUINT16_CLASS: return readAs<std::uint16_t>(p);
    case vqINT32_CLASS: return readAs<std::int32_t>(p);
    case vqUINT32_CLASS: return readAs<std::uint32_t>(p);
    case vqINT64_CLASS: return static_cast<double>(readAs<std::int64_t>(p));
    case vqUINT64_CLASS: return static_cast<double>(readAs<std::uint64_t>(p));
    default: return 0.0;
  }
}

}  // namespace

// ---- internals used by the other host libraries ----------------------------

namespace hostsim { namespace detail {

vqArray* createObjectArray(vkesh::KeshInterface* obj, const char* className, const char* subclass) {
  std::size_t one[2] = {1, 1};
  Making making;
  vqArray* a = making.hold(newArray(vqKESH_OBJECT_CLASS, normalDims(2, one)));
  if (a == nullptr) return nullptr;
  a->className = className != nullptr ? className : "";
  a->hasSubclass = subclass != nullptr;
  if (subclass != nullptr) a->subclass = subclass;
  a->objects.reserve(1);
  obj->addRef();
  a->objects.push_back(obj);  // reserved: does not allocate
  return making.done();
}

TempMark tempMark() {
  Registry& r = reg();
  TempMark mark;
  mark.depth = r.calls.size();
  mark.temps = r.calls.empty() ? 0 : r.calls.back().temps.size();
  return mark;
}

void discardArray(vqArray* a, TempMark mark) {
  if (a != nullptr) destroyTree(a);
  Registry& r = reg();
  if (mark.depth == 0 || r.calls.size() != mark.depth) return;
  auto& temps = r.calls.back().temps;
  if (temps.size() > mark.temps) {
    temps.erase(temps.begin() + static_cast<std::ptrdiff_t>(mark.temps), temps.end());
  }
}

bool inCall() { return !reg().calls.empty(); }

bool isInternal(const vqArray* a) { return isLive(a) && a->internal; }

}}  // namespace hostsim::detail

// ---- queries ---------------------------------------------------------------

vqClassID vqGetClassID(const vqArray* a) {
  check(a, "vqGetClassID");
  return a->cls;
}

const char* vqGetClassName(const vqArray* a) {
  check(a, "vqGetClassName");
  if (a->cls == vqKESH_OBJECT_CLASS || a->cls == vqOBJECT_CLASS) return a->className.c_str();
  const char* name = builtinClassName(a->cls);
  return name != nullptr ? name : "unknown";
}

vqClassID vqClassIDFromClassName(const char* name) {
  if (name == nullptr) return vqUNKNOWN_CLASS;
  for (vqClassID c = vqSTRUCT_CLASS; c <= vqUINT64_CLASS; ++c) {
    const char* n = builtinClassName(c);
    if (n != nullptr && std::strcmp(n, name) == 0) return c;
  }
  return vqUNKNOWN_CLASS;
}

bool vqIsNumeric(const vqArray* a) {
  check(a, "vqIsNumeric");
  return isNumericClass(a->cls);
}

bool vqIsComplex(const vqArray* a) {
  check(a, "vqIsComplex");
  return a->complex;
}

bool vqIsScalar(const vqArray* a) {
  check(a, "vqIsScalar");
  return a->numel() == 1;
}

bool vqIsEmpty(const vqArray* a) {
  check(a, "vqIsEmpty");
  return a->numel() == 0;
}

std::size_t vqGetNumberOfElements(const vqArray* a) {
  check(a, "vqGetNumberOfElements");
  return a->numel();
}

std::size_t vqGetElementSize(const vqArray* a) {
  check(a, "vqGetElementSize");
  return elementSize(a->cls);
}

std::size_t vqGetNumberOfDimensions(const vqArray* a) {
  check(a, "vqGetNumberOfDimensions");
  return a->dims.size();
}

const std::size_t* vqGetDimensions(const vqArray* a) {
  check(a, "vqGetDimensions");
  return a->dims.data();
}

std::size_t vqGetM(const vqArray* a) {
  check(a, "vqGetM");
  return a->dims[0];
}

std::size_t vqGetN(const vqArray* a) {
  check(a, "vqGetN");
  std::size_t n = 1;
  for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}

double vqGetScalar(const vqArray* a) {
  check(a, "vqGetScalar");
  return firstAsDouble(a);
}

int32_t vqGetScalarInt(const vqArray* a) {
  check(a, "vqGetScalarInt");
  if (a->numel() == 0 || !a->real) return 0;
  if (a->cls == vqINT64_CLASS) {
    std::int64_t v = readAs<std::int64_t>(a->real->p);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
  }
  if (a->cls == vqUINT64_CLASS) {
    std::uint64_t v = readAs<std::uint64_t>(a->real->p);
    return v > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
  }
  double x = firstAsDouble(a);
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  int32_t t = static_cast<int32_t>(x);  // toward zero; in range
  if (t == 0 && x != 0.0) return x > 0 ? 1 : -1;
  return t;
}

const char* vqGetSubclass(const vqArray* a) {
  check(a, "vqGetSubclass");
  if (a->cls != vqKESH_OBJECT_CLASS || !a->hasSubclass) return nullptr;
  return a->subclass.c_str();
}

std::string vqArrayToStdString(const vqArray* a) {
  check(a, "vqArrayToStdString");
  if (a->cls != vqCHAR_CLASS || a->numel() == 0) return std::string();
  const std::size_t n = a->numel();
  std::string text(n, '\0');
  const vqChar* chars = static_cast<const vqChar*>(a->real->p);
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(chars[i] & 0xFF);
  return text;
}

// ---- data --------------------------------------------------------------------

void* vqGetData(const vqArray* a) {
  check(a, "vqGetData");
  if (!isNumericClass(a->cls) && a->cls != vqLOGICAL_CLASS) return nullptr;
  return a->real ? a->real->p : nullptr;
}

void* vqGetImagData(const vqArray* a) {
  check(a, "vqGetImagData");
  if (!a->complex || !a->imag) return nullptr;
  return a->imag->p;
}

vqChar* vqGetChars(const vqArray* a) {
  check(a, "vqGetChars");
  if (a->cls != vqCHAR_CLASS || !a->real) return nullptr;
  return static_cast<vqChar*>(a->real->p);
}

// ---- creation ----------------------------------------------------------------

vqArray* vqCreateDoubleScalar(double v) {
  std::size_t one[2] = {1, 1};
  vqArray* a = createData(normalDims(2, one), vqDOUBLE_CLASS, false, "vqCreateDoubleScalar");
  if (a != nullptr) std::memcpy(a->real->p, &v, sizeof v);
  return a;
}

vqArray* vqCreateLogicalScalar(bool v) {
  std::size_t one[2] = {1, 1};
  vqArray* a = createData(normalDims(2, one), vqLOGICAL_CLASS, false, "vqCreateLogicalScalar");
  if (a != nullptr) *static_cast<std::uint8_t*>(a->real->p) = v ? 1 : 0;
  return a;
}

vqArray* vqCreateString(const char* text) {
  if (text == nullptr) fail("vqCreateString: null text");
  const std::size_t n = std::strlen(text);
  std::size_t dims[2] = {n == 0 ? 0u : 1u, n};
  vqArray* a = createData(normalDims(2, dims), vqCHAR_CLASS, false, "vqCreateString");
  if (a == nullptr) return nullptr;
  vqChar* chars = static_cast<vqChar*>(a->real->p);
  for (std::size_t i = 0; i < n; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return a;
}

vqArray* vqCreateNumericMatrix_730(std::size_t m, std::size_t n, vqClassID cls,
                                   vqComplexity complexity) {
  std::size_t dims[2] = {m, n};
  return vqCreateNumericArray_730(2, dims, cls, complexity);
}

vqArray* vqCreateNumericArray_730(std::size_t ndim, const std::size_t* dims, vqClassID cls,
                                  vqComplexity complexity) {
  if (ndim != 0 && dims == nullptr) fail("vqCreateNumericArray_730: null dimensions");
  if (!isNumericClass(cls) && cls != vqLOGICAL_CLASS) {
    fail("vqCreateNumericArray_730: class id %d is not a numeric or logical class", cls);
  }
  if (complexity != vqREAL && complexity != vqCOMPLEX) {
    fail("vqCreateNumericArray_730: complexity %d is neither real nor complex", complexity);
  }
  return createData(normalDims(ndim, dims), cls, complexity == vqCOMPLEX,
                    "vqCreateNumericArray_730");
}

vqArray* vqCreateLogicalMatrix_730(std::size_t m, std::size_t n) {
  std::size_t dims[2] = {m, n};
  return createData(normalDims(2, dims), vqLOGICAL_CLASS, false, "vqCreateLogicalMatrix_730");
}

vqArray* vqCreateCharArray_730(std::size_t ndim, const std::size_t* dims) {
  if (ndim != 0 && dims == nullptr) fail("vqCreateCharArray_730: null dimensions");
  return createData(normalDims(ndim, dims), vqCHAR_CLASS, false, "vqCreateCharArray_730");
}

vqArray* vqCreateStructArray_730(std::size_t ndim, const std::size_t* dims, int nfields,
                                 const char** fieldNames) {
  if (ndim != 0 && dims == nullptr) fail("vqCreateStructArray_730: null dimensions");
  if (nfields < 0 || (nfields > 0 && fieldNames == nullptr)) {
    fail("vqCreateStructArray_730: bad field list (%d fields)", nfields);
  }
  std::vector<std::string> names;
  for (int i = 0; i < nfields; ++i) {
    if (fieldNames[i] == nullptr || fieldNames[i][0] == '\0') {
      fail("vqCreateStructArray_730: field %d has no name", i);
    }
    for (const std::string& n : names) {
      if (n == fieldNames[i]) fail("vqCreateStructArray_730: field \"%s\" given twice", fieldNames[i]);
    }
    names.emplace_back(fieldNames[i]);
  }
  std::vector<std::size_t> d = normalDims(ndim, dims);
  std::size_t n = 0;
  if (!countOf(d, static_cast<std::size_t>(nfields) + 1, &n)) return nullptr;
  Making making;
  vqArray* a = making.hold(newArray(vqSTRUCT_CLASS, std::move(d)));
  if (a == nullptr) return nullptr;
  a->fields = std::move(names);
  a->children.assign(n * static_cast<std::size_t>(nfields), nullptr);
  return making.done();
}

vqArray* vqCreateStructMatrix_730(std::size_t m, std::size_t n, int nfields,
                                  const char** fieldNames) {
  std::size_t dims[2] = {m, n};
  return vqCreateStructArray_730(2, dims, nfields, fieldNames);
}

vqArray* vqCreateCellMatrix_730(std::size_t m, std::size_t n) {
  std::size_t dims[2] = {m, n};
  std::vector<std::size_t> d = normalDims(2, dims);
  std::size_t count = 0;
  if (!countOf(d, sizeof(void*), &count)) return nullptr;
  Making making;
  vqArray* a = making.hold(newArray(vqCELL_CLASS, std::move(d)));
  if (a == nullptr) return nullptr;
  a->children.assign(count, nullptr);
  return making.done();
}

vqArray* vqCreateEmptyCopy(const vqArray* a) {
  check(a, "vqCreateEmptyCopy");
  std::size_t zero[2] = {0, 0};
  std::vector<std::size_t> d = normalDims(2, zero);
  if (hasDataBuffer(a->cls)) return createData(d, a->cls, a->complex, "vqCreateEmptyCopy");
  Making making;
  vqArray* c = making.hold(newArray(a->cls, d));
  if (c == nullptr) return nullptr;
  c->fields = a->fields;
  c->className = a->className;
  c->hasSubclass = a->hasSubclass;
  c->subclass = a->subclass;
  return making.done();
}

vqArray* vqCreateObject(const char* className) {
  if (className == nullptr || className[0] == '\0') fail("vqCreateObject: no class name");
  std::size_t one[2] = {1, 1};
  Making making;
  vqArray* a = making.hold(newArray(vqOBJECT_CLASS, normalDims(2, one)));
  if (a == nullptr) return nullptr;
  a->className = className;
  a->props.resize(1);
  return making.done();
}

vqArray* vqCreateHandleObject(const char* subclassName) {
  const char* name = subclassName != nullptr ? subclassName : "handle";
  vkesh::KeshInterface* obj = new vkesh::KeshInterface(nullptr, vkesh::KeshNameID(name), nullptr);
  // Until the array holds the object, this reference does: should the array
  // not be made, letting go of it deletes the object.
  const vkesh::KeshInterfacePtr held(obj);
  return hostsim::detail::createObjectArray(obj, name, subclassName);
}

// ---- structs, cells and objects ----------------------------------------------

int vqGetNumberOfFields(const vqArray* s) {
  check(s, "vqGetNumberOfFields");
  return s->cls == vqSTRUCT_CLASS ? static_cast<int>(s->fields.size()) : 0;
}

const char* vqGetFieldNameByNumber(const vqArray* s, int fieldNumber) {
  check(s, "vqGetFieldNameByNumber");
  if (s->cls != vqSTRUCT_CLASS || fieldNumber < 0 ||
      static_cast<std::size_t>(fieldNumber) >= s->fields.size()) {
    return nullptr;
  }
  return s->fields[static_cast<std::size_t>(fieldNumber)].c_str();
}

int vqGetFieldNumber(const vqArray* s, const char* name) {
  check(s, "vqGetFieldNumber");
  if (s->cls != vqSTRUCT_CLASS || name == nullptr) return -1;
  for (std::size_t i = 0; i < s->fields.size(); ++i) {
    if (s->fields[i] == name) return static_cast<int>(i);
  }
  return -1;
}

vqArray* vqGetField_730(const vqArray* s, std::size_t index, const char* name) {
  check(s, "vqGetField_730");
  if (s->cls != vqSTRUCT_CLASS || name == nullptr) return nullptr;
  return vqGetFieldByNumber_730(s, index, vqGetFieldNumber(s, name));
}

vqArray* vqGetFieldByNumber_730(const vqArray* s, std::size_t index, int fieldNumber) {
  check(s, "vqGetFieldByNumber_730");
  if (s->cls != vqSTRUCT_CLASS || fieldNumber < 0 ||
      static_cast<std::size_t>(fieldNumber) >= s->fields.size() || index >= s->numel()) {
    return nullptr;
  }
  return s->children[index * s->fields.size() + static_cast<std::size_t>(fieldNumber)];
}

void vqSetFieldByNumber_730(vqArray* s, std::size_t index, int fieldNumber, vqArray* value) {
  check(s, "vqSetFieldByNumber_730");
  if (s->cls != vqSTRUCT_CLASS) fail("vqSetFieldByNumber_730: the array is not a struct");
  if (fieldNumber < 0 || static_cast<std::size_t>(fieldNumber) >= s->fields.size()) {
    fail("vqSetFieldByNumber_730: no field number %d", fieldNumber);
  }
  if (index >= s->numel()) fail("vqSetFieldByNumber_730: element %zu is past the end", index);
  adopt(s, s->children[index * s->fields.size() + static_cast<std::size_t>(fieldNumber)], value,
        "vqSetFieldByNumber_730");
}

vqArray* vqGetCell_730(const vqArray* c, std::size_t index) {
  check(c, "vqGetCell_730");
  if (c->cls != vqCELL_CLASS || index >= c->children.size()) return nullptr;
  return c->children[index];
}

void vqSetCell_730(vqArray* c, std::size_t index, vqArray* value) {
  check(c, "vqSetCell_730");
  if (c->cls != vqCELL_CLASS) fail("vqSetCell_730: the array is not a cell array");
  if (index >= c->children.size()) fail("vqSetCell_730: element %zu is past the end", index);
  adopt(c, c->children[index], value, "vqSetCell_730");
}

vqArray* vqGetProperty_730(const vqArray* obj, std::size_t index, const char* name) {
  check(obj, "vqGetProperty_730");
  if (obj->cls != vqOBJECT_CLASS || name == nullptr || index >= obj->props.size()) return nullptr;
  for (const auto& p : obj->props[index]) {
    if (p.first == name) return duplicate(p.second);
  }
  return nullptr;
}

void vqSetProperty_730(vqArray* obj, std::size_t index, const char* name, const vqArray* value) {
  check(obj, "vqSetProperty_730");
  check(value, "vqSetProperty_730");
  if (obj->cls != vqOBJECT_CLASS) fail("vqSetProperty_730: the array is not an object");
  if (name == nullptr || name[0] == '\0') fail("vqSetProperty_730: no property name");
  if (index >= obj->props.size()) fail("vqSetProperty_730: element %zu is past the end", index);
  // The copy is made before the old value goes, so that when it cannot be
  // made the object keeps what it had.
  Making making;
  vqArray* copy = making.hold(duplicate(value));
  if (copy == nullptr) throw vkesh::KeshOutOfMemoryException();
  PropertyList& list = obj->props[index];
  auto slot = list.begin();
  while (slot != list.end() && slot->first != name) ++slot;
  if (slot == list.end()) {
    list.emplace_back(name, nullptr);
    slot = list.end() - 1;
  } else {
    destroyTree(slot->second);
  }
  slot->second = copy;
  copy->parent = obj;
  making.done();
}

// ---- copies and lifetime -------------------------------------------------------

vqArray* vqDuplicateArray(const vqArray* a) {
  check(a, "vqDuplicateArray");
  return duplicate(a);
}

vqArray* vqCreateSharedDataCopy(const vqArray* a) {
  check(a, "vqCreateSharedDataCopy");
  return sharedDataCopy(a);
}

vqArray* vqCreateSharedCopyNotOnArrayList(const vqArray* a) {
  check(a, "vqCreateSharedCopyNotOnArrayList");
  vqArray* c = sharedDataCopy(a);
  if (c != nullptr) c->persistent = true;
  return c;
}

void vqSetArrayScope(vqArray* a, int scope) {
  check(a, "vqSetArrayScope");
  if (scope == 0) {
    a->persistent = true;
    return;
  }
  Registry& r = reg();
  if (r.calls.empty()) return;  // outside a call every array is persistent
  a->persistent = false;
  r.calls.back().temps.emplace_back(a, a->serial);
}

void vqDestroyArray(vqArray* a) {
  if (a == nullptr) return;
  check(a, "vqDestroyArray");
  if (a->parent != nullptr) {
    fail("vqDestroyArray: array %p is owned by a struct, cell or object; destroy the owner",
         static_cast<void*>(a));
  }
  if (a->internal) {
    fail("vqDestroyArray: array %p is still in the class-object system's internal form "
         "(vkeshConvertArrayToExternalInPlace first)", static_cast<void*>(a));
  }
  destroyTree(a);
}

// ---- internal form -------------------------------------------------------------

vqArray* vkeshConvertArrayToInternal(const vqArray* a) {
  check(a, "vkeshConvertArrayToInternal");
  ++reg().internalConversions;
  vqArray* c = sharedDataCopy(a);
  if (c == nullptr) return nullptr;
  c->persistent = true;
  c->internal = true;
  return c;
}

void vkeshConvertArrayToExternalInPlace(vqArray* a) {
  check(a, "vkeshConvertArrayToExternalInPlace");
  ++reg().externalConversions;
  if (!a->internal) {
    fail("vkeshConvertArrayToExternalInPlace: array %p is not in the internal form",
         static_cast<void*>(a));
  }
  a->internal = false;
}

vkesh::KeshInterfacePtr omGetArrayElement(const vqArray* a, std::size_t index) {
  check(a, "omGetArrayElement");
  if (a->cls != vqKESH_OBJECT_CLASS || index >= a->objects.size()) return vkesh::KeshInterfacePtr();
  return vkesh::KeshInterfacePtr(a->objects[index]);
}

// ---- test controls ---------------------------------------------------------------

namespace hostsim {

long liveArrays() { return static_cast<long>(reg().live.size()); }
long internalConversions() { return reg().internalConversions; }
long externalConversions() { return reg().externalConversions; }

void beginCall() { reg().calls.emplace_back(); }

void endCall() {
  Registry& r = reg();
  if (r.calls.empty()) detail::fail("endCall without a running call");
  std::vector<Temp, HostAllocator<Temp>> temps;
  temps.swap(r.calls.back().temps);
  r.calls.pop_back();
  for (const auto& t : temps) {
    auto it = r.live.find(t.first);
    if (it == r.live.end() || it->second != t.second) continue;  // gone already
    vqArray* a = t.first;
    if (a->persistent || a->parent != nullptr || a->internal) continue;
    if (a->kept) {
      // An output goes back to the caller: a temporary of the enclosing
      // call, or the caller's own when no call encloses this one.
      a->kept = false;
      if (r.calls.empty()) {
        a->persistent = true;
      } else {
        r.calls.back().temps.push_back(t);
      }
      continue;
    }
    destroyTree(a);
  }
}

void keepArray(vqArray* a) {
  check(a, "keepArray");
  a->kept = true;
}

bool isLiveArray(const vqArray* a) { return isLive(a); }

long callTemporaries() {
  Registry& r = reg();
  return r.calls.empty() ? 0 : static_cast<long>(r.calls.back().temps.size());
}

long objectReferences(const vqArray* a, std::size_t index) {
  check(a, "objectReferences");
  if (a->cls != vqKESH_OBJECT_CLASS || index >= a->objects.size()) {
    detail::fail("objectReferences: array %p has no host object at element %zu",
                 static_cast<const void*>(a), index);
  }
  return detail::ObjectAccess::references(*a->objects[index]);
}

void setBenchmarkMode(bool on) { reg().benchmarkMode = on; }

}  // namespace hostsim
