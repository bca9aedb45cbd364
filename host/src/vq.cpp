// The host array API (libvq): a small array model with a registry of live
// arrays, per-call temporaries and the internal form of the class-object
// system. Every entry point checks its array arguments against the registry
// and aborts loudly on a broken rule (in benchmark mode, only against null).
#include "host/vq.h"

#include <cmath>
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

// A zero-filled block; null shared pointer when memory runs out.
std::shared_ptr<Buffer> newBuffer(std::size_t bytes) {
  std::shared_ptr<Buffer> b = std::make_shared<Buffer>();
  b->bytes = bytes;
  if (bytes != 0) {
    b->p = std::calloc(bytes, 1);
    if (b->p == nullptr) return nullptr;
  }
  return b;
}

std::shared_ptr<Buffer> copyBuffer(const std::shared_ptr<Buffer>& src) {
  if (!src) return nullptr;
  std::shared_ptr<Buffer> b = newBuffer(src->bytes);
  if (b && src->bytes != 0) std::memcpy(b->p, src->p, src->bytes);
  return b;
}

// Registers a new array: a temporary of the running call, or persistent
// when no call runs.
vqArray* newArray(vqClassID cls, std::vector<std::size_t> dims) {
  Registry& r = reg();
  vqArray* a = new vqArray;
  a->serial = r.nextSerial++;
  a->cls = cls;
  a->dims = std::move(dims);
  r.live.emplace(a, a->serial);
  if (r.calls.empty()) {
    a->persistent = true;
  } else {
    r.calls.back().temps.emplace_back(a, a->serial);
  }
  return a;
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

// Copies everything but the data buffers and the lifetime marks; children
// and property values are deep-copied and owned by the copy.
vqArray* copyShape(const vqArray* a) {
  vqArray* c = newArray(a->cls, a->dims);
  c->complex = a->complex;
  c->fields = a->fields;
  c->className = a->className;
  c->hasSubclass = a->hasSubclass;
  c->subclass = a->subclass;
  // A copy takes a child only once the child is in its place, so that when
  // memory runs out part-way every piece made so far is either owned by the
  // copy or a temporary of its own, and dies with the call.
  c->children.reserve(a->children.size());
  for (const vqArray* child : a->children) {
    vqArray* d = nullptr;
    if (child != nullptr) {
      d = copyShape(child);
      d->real = copyBuffer(child->real);
      d->imag = copyBuffer(child->imag);
    }
    c->children.push_back(d);  // reserved: does not allocate
    if (d != nullptr) d->parent = c;
  }
  c->props.reserve(a->props.size());
  for (const PropertyList& list : a->props) {
    PropertyList copy;
    for (const auto& p : list) {
      vqArray* d = copyShape(p.second);
      d->real = copyBuffer(p.second->real);
      d->imag = copyBuffer(p.second->imag);
      copy.emplace_back(p.first, d);
    }
    c->props.push_back(std::move(copy));  // reserved: does not allocate
    for (auto& p : c->props.back()) p.second->parent = c;
  }
  // Reserved first, so that no reference is taken that the copy then fails
  // to hold.
  c->objects.reserve(a->objects.size());
  for (vkesh::KeshInterface* o : a->objects) {
    o->addRef();
    c->objects.push_back(o);
  }
  return c;
}

vqArray* duplicate(const vqArray* a) {
  vqArray* c = copyShape(a);
  c->real = copyBuffer(a->real);
  c->imag = copyBuffer(a->imag);
  return c;
}

vqArray* sharedDataCopy(const vqArray* a) {
  vqArray* c = copyShape(a);
  c->real = a->real;
  c->imag = a->imag;
  return c;
}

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
  vqArray* a = newArray(vqKESH_OBJECT_CLASS, normalDims(2, one));
  a->className = className != nullptr ? className : "";
  a->hasSubclass = subclass != nullptr;
  if (subclass != nullptr) a->subclass = subclass;
  try {
    a->objects.push_back(obj);
  } catch (...) {
    vqDestroyArray(a);
    throw;
  }
  obj->addRef();
  return a;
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
  vqArray* a = newArray(vqSTRUCT_CLASS, std::move(d));
  a->fields = std::move(names);
  a->children.assign(n * static_cast<std::size_t>(nfields), nullptr);
  return a;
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
  vqArray* a = newArray(vqCELL_CLASS, std::move(d));
  a->children.assign(count, nullptr);
  return a;
}

vqArray* vqCreateEmptyCopy(const vqArray* a) {
  check(a, "vqCreateEmptyCopy");
  std::size_t zero[2] = {0, 0};
  std::vector<std::size_t> d = normalDims(2, zero);
  if (hasDataBuffer(a->cls)) return createData(d, a->cls, a->complex, "vqCreateEmptyCopy");
  vqArray* c = newArray(a->cls, d);
  c->fields = a->fields;
  c->className = a->className;
  c->hasSubclass = a->hasSubclass;
  c->subclass = a->subclass;
  return c;
}

vqArray* vqCreateObject(const char* className) {
  if (className == nullptr || className[0] == '\0') fail("vqCreateObject: no class name");
  std::size_t one[2] = {1, 1};
  vqArray* a = newArray(vqOBJECT_CLASS, normalDims(2, one));
  a->className = className;
  a->props.resize(1);
  return a;
}

vqArray* vqCreateHandleObject(const char* subclassName) {
  const char* name = subclassName != nullptr ? subclassName : "handle";
  vkesh::KeshInterface* obj = new vkesh::KeshInterface(nullptr, vkesh::KeshNameID(name), nullptr);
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
  vqArray* copy = duplicate(value);
  copy->parent = obj;
  for (auto& p : obj->props[index]) {
    if (p.first == name) {
      destroyTree(p.second);
      p.second = copy;
      return;
    }
  }
  obj->props[index].emplace_back(name, copy);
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
  c->persistent = true;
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

void setBenchmarkMode(bool on) { reg().benchmarkMode = on; }

}  // namespace hostsim
