// Host class-object system (vkesh): packages, classes, methods, signatures,
// host objects, and the argument cells of a method call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "host/exceptions.h"
#include "host/vq.h"

// One 8-byte cell of a method call, read by the type the signature declares:
//   "any" / class name: array; "int32 scalar": int32Value in (low 4 bytes) and
//   int64Value out (sign-extended); "double scalar": doubleValue;
//   "string": string; "logical scalar": raw is 0 or 1 out.
union ArgumentSlot {
  vqArray* array;
  int32_t int32Value;
  int64_t int64Value;
  double doubleValue;
  const char* string;
  uint64_t raw;
};
static_assert(sizeof(ArgumentSlot) == 8, "an argument cell is 8 bytes");

// What QueryVRFcnTable_<module> returns.
struct ModuleFunctionTable {
  const void* functions;   // the plain-function list
  uint64_t constant;       // a 32-bit constant in the low four bytes
  int64_t buildTime;       // seconds since 1970-01-01 UTC
};
static_assert(sizeof(ModuleFunctionTable) == 24, "three 8-byte slots");

namespace hostsim { namespace detail { struct ObjectAccess; } }

namespace vkesh {

// An interned name.
class HOST_API KeshNameID {
 public:
  KeshNameID();
  explicit KeshNameID(const char* text);
  KeshNameID(const KeshNameID&);
  KeshNameID& operator=(const KeshNameID&);
  ~KeshNameID();
  const char* c_str() const;
  bool operator==(const KeshNameID& other) const;
  bool operator!=(const KeshNameID& other) const { return !(*this == other); }
 private:
  const std::string* name_;  // interned, never freed
};

// A host string.
class HOST_API KeshString {
 public:
  KeshString();
  explicit KeshString(const char* text);
  KeshString(const KeshString&);
  KeshString& operator=(const KeshString&);
  ~KeshString();
  const char* c_str() const;
 private:
  std::string text_;
};

// Input and output type names of a method, and the variable-length flags.
class HOST_API KeshMethodSignature {
 public:
  // A new empty signature that the caller owns.
  static KeshMethodSignature* createMethodSignature();
  virtual ~KeshMethodSignature();
  virtual void addInput(KeshNameID type);
  virtual void addOutput(KeshNameID type);
  virtual void setVariableInputs();
  virtual void setVariableOutputs();

  const std::vector<KeshNameID>& inputs() const { return inputs_; }
  const std::vector<KeshNameID>& outputs() const { return outputs_; }
  bool hasVariableInputs() const { return variableInputs_; }
  bool hasVariableOutputs() const { return variableOutputs_; }

 protected:
  KeshMethodSignature();

 private:
  std::vector<KeshNameID> inputs_;
  std::vector<KeshNameID> outputs_;
  bool variableInputs_ = false;
  bool variableOutputs_ = false;
};

class KeshPackageInfo;
class KeshClassInfo;
class KeshMethodInfo;

// Registration target handed to KeshPackageInfo::defineContents.
class HOST_API KeshPackageTarget {
 public:
  virtual ~KeshPackageTarget();
  virtual void addSubPackage(KeshPackageInfo* info) = 0;
  virtual void addClass(KeshClassInfo* info) = 0;
};

// Registration target handed to KeshClassInfo::defineMethods.
class HOST_API KeshMethodTarget {
 public:
  virtual ~KeshMethodTarget();
  virtual void addMethod(KeshMethodInfo* method) = 0;
};

class HOST_API KeshPackageInfo {
 public:
  // Memory for a package info from the host; null when there is none.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~KeshPackageInfo();
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const;
  virtual const char* getDetailedDescription() const;
  virtual KeshPackageInfo* attemptToLoadSubPackage(const char* name);
  virtual KeshClassInfo* attemptToLoadClass(const char* name);
  virtual void* attemptToLoadFunction(const char* name);
  virtual void* attemptToLoadType(const char* name);
  virtual void* getMethodSelector();
  virtual void defineContents(KeshPackageTarget& target);
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
};

// Registers a top-level package; the host takes it over. Null is ignored.
class HOST_API KeshPackage {
 public:
  static void addPackage(KeshPackageInfo* info);
};

class HOST_API KeshClassInfo {
 public:
  virtual ~KeshClassInfo();
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const;
  virtual const char* getDetailedDescription() const;
  virtual int getAccess() const;
  virtual void defineMethods(KeshMethodTarget& target);
  // The native object for a new host object of the class.
  virtual void* createInstance(void* context, int32_t argc, ArgumentSlot* argv);
  // A host object goes away; native is what createInstance returned.
  virtual void destroyInstance(void* unused, void* native);
  virtual bool classQueryA() const;
  virtual bool isHidden() const;
  virtual bool isPropertyNameReservedByThisClass(const char* name) const;
  virtual bool classQueryB(KeshNameID name) const;
  virtual bool classQueryC(KeshNameID name) const;
  virtual bool classQueryD() const;
  virtual bool isEnumeration() const;
  virtual int getConnectAccess() const;
  virtual int getConnectivity() const;
  virtual void* getCustomConnector() const;
  virtual bool areChildrenSaved() const;
  virtual bool classQueryE() const;
  virtual bool classQueryF() const;
  virtual bool isPropertyTruncationAllowed() const;
  virtual bool isConstructedOnLoad() const;
  virtual bool arePropertiesCaseInsensitive() const;
  virtual bool isInstanceLeaf() const;
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
  virtual void* attemptToLoadProperty(const char* name);
  virtual void* attemptToLoadMethod(const char* name);
  virtual void* attemptToLoadEvent(const char* name);
  virtual void instanceLoaded(void* native);
  virtual bool customSave() const;
  virtual bool customLoad() const;
  virtual void* getModule() const;
  virtual bool areClassFunctionsAllowed() const;
  virtual bool doEventsHaveSeparateNamespace() const;
};

class HOST_API KeshMethodInfo {
 public:
  // Memory for a method object from the host; null when there is none.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~KeshMethodInfo();
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const;
  virtual const char* getDetailedDescription() const;
  virtual int getMemberAccess() const;
  virtual KeshMethodSignature* getSignature() const = 0;
  // One call. outputCount: outputs asked for; outputs: one cell per declared
  // output; inputCount: inputs passed, the object included; inputs[0] is the
  // host object (for a constructor method, outputs[0] is).
  virtual void invoke(void* context, int32_t* outputCount, ArgumentSlot* outputs,
                      int32_t inputCount, ArgumentSlot* inputs) = 0;
  virtual bool isFirstArgDispatch() const;
  virtual bool isStatic() const;
  virtual bool isAbstract() const;
  virtual bool isSealed() const;
  virtual bool isVisible() const;
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
  virtual bool doesMethodOverrideAllSignatures() const;
};

// A host object: one element of a class-object array (class id 17).
class HOST_API KeshInterface {
 public:
  KeshInterface(KeshClassInfo* classInfo, KeshNameID className, void* native);
  virtual ~KeshInterface();
  // True once the object was deleted; it may no longer be used.
  virtual bool isInvalid() const;
  virtual KeshNameID getClassNameID() const;
  // The native object made for this object by its class (null when the name
  // is not the object's class).
  virtual void* getNativeObject(KeshNameID className) const;
  // Marks the object invalid and hands its native object to the class
  // info's destroyInstance.
  virtual void deleteObject(void* context);

  void addRef();
  void release();

 private:
  friend struct hostsim::detail::ObjectAccess;  // the stand-in's test controls
  KeshClassInfo* classInfo_;
  KeshNameID className_;
  void* native_;
  bool invalid_ = false;
  long refs_ = 0;
};

// Counted reference to a host object; releases it when it goes.
class HOST_API KeshInterfacePtr {
 public:
  KeshInterfacePtr() = default;
  explicit KeshInterfacePtr(KeshInterface* p);
  KeshInterfacePtr(const KeshInterfacePtr& other);
  KeshInterfacePtr& operator=(const KeshInterfacePtr& other);
  ~KeshInterfacePtr();
  KeshInterface* get() const { return p_; }
  KeshInterface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
 private:
  KeshInterface* p_ = nullptr;
};

}  // namespace vkesh

// The host object at element index of a class-object array; null for an
// array of another class, an empty array or an index past the end.
HOST_API vkesh::KeshInterfacePtr omGetArrayElement(const vqArray* a, std::size_t index);

// A new array in the class-object system's internal form (class and
// subclass kept), owned by the caller and persistent.
HOST_API vqArray* vkeshConvertArrayToInternal(const vqArray* a);
// Returns an array from vkeshConvertArrayToInternal to the external form, so
// that vqDestroyArray may free it.
HOST_API void vkeshConvertArrayToExternalInPlace(vqArray* a);
