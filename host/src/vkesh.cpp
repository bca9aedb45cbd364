// The class-object system: interned names, strings, signatures, the default
// operations of package, class and method infos, and host objects.
#include "host/vkesh.h"

#include <unordered_set>
#include <vector>

#include "host/testing.h"
#include "internal.h"

namespace hostsim { namespace detail {

namespace {
// Signature operations left before one fails; zero means none fails. Every KeshMethodSignature
// call reads it through signatureOperation.
long& signatureFailCountdown() {
  static long countdown = 0;
  return countdown;
}
// Heap-allocated and never destroyed, so the names outlive static teardown.
std::vector<std::string>& registrations() {
  static std::vector<std::string>* names = new std::vector<std::string>;
  return *names;
}
}  // namespace

void signatureOperation() {
  long& countdown = signatureFailCountdown();
  // Counts down only while positive and throws on the step that reaches zero:
  // failSignatureOperation(3) lets two operations through and fails the third, after which the
  // countdown stays zero and nothing fails again.
  if (countdown > 0 && --countdown == 0) throw vkesh::KeshOutOfMemoryException();
}

// Duplicates are kept; registeredNames returns every name in the order recorded.
void recordRegistration(const std::string& name) { registrations().push_back(name); }

}}  // namespace hostsim::detail

namespace hostsim {

// Arms the countdown; zero or a negative count disarms it.
void failSignatureOperation(long nth) { detail::signatureFailCountdown() = nth > 0 ? nth : 0; }

// Returns a copy, so later registrations leave a list already returned unchanged.
std::vector<std::string> registeredNames() { return detail::registrations(); }

}  // namespace hostsim

namespace vkesh {

// ---- KeshNameID ----------------------------------------------------------------

namespace {
// One stored string per distinct text, with null taken as the empty name; the pointer returned
// stays valid for the life of the process, which lets operator== compare by address.
const std::string* intern(const char* text) {
  static std::unordered_set<std::string>* names = new std::unordered_set<std::string>;
  return &*names->insert(text != nullptr ? text : "").first;  // nodes never move
}
}  // namespace

KeshNameID::KeshNameID() : name_(intern("")) {}
KeshNameID::KeshNameID(const char* text) : name_(intern(text)) {}
KeshNameID::KeshNameID(const KeshNameID&) = default;
KeshNameID& KeshNameID::operator=(const KeshNameID&) = default;
KeshNameID::~KeshNameID() = default;
const char* KeshNameID::c_str() const { return name_->c_str(); }
// Equal texts intern to the same node, so address equality is text equality; KeshNameID() and
// KeshNameID(nullptr) compare equal.
bool KeshNameID::operator==(const KeshNameID& other) const { return name_ == other.name_; }

// ---- KeshString --------------------------------------------------------------------

KeshString::KeshString() = default;
// Null becomes the empty string, so c_str never gives null.
KeshString::KeshString(const char* text) : text_(text != nullptr ? text : "") {}
KeshString::KeshString(const KeshString&) = default;
KeshString& KeshString::operator=(const KeshString&) = default;
KeshString::~KeshString() = default;
const char* KeshString::c_str() const { return text_.c_str(); }

// ---- KeshMethodSignature ---------------------------------------------------------------

KeshMethodSignature::KeshMethodSignature() = default;
KeshMethodSignature::~KeshMethodSignature() = default;

// signatureOperation runs before new, so a failed creation throws KeshOutOfMemoryException and
// allocates nothing.
KeshMethodSignature* KeshMethodSignature::createMethodSignature() {
  hostsim::detail::signatureOperation();
  return new KeshMethodSignature();
}

// The throw comes before push_back, so a failed add leaves inputs_ as it was; addOutput and the
// two setters below follow the same order.
void KeshMethodSignature::addInput(KeshNameID type) {
  hostsim::detail::signatureOperation();
  inputs_.push_back(type);
}

void KeshMethodSignature::addOutput(KeshNameID type) {
  hostsim::detail::signatureOperation();
  outputs_.push_back(type);
}

void KeshMethodSignature::setVariableInputs() {
  hostsim::detail::signatureOperation();
  variableInputs_ = true;
}

void KeshMethodSignature::setVariableOutputs() {
  hostsim::detail::signatureOperation();
  variableOutputs_ = true;
}

// ---- registration targets ------------------------------------------------------------------

KeshPackageTarget::~KeshPackageTarget() = default;
KeshMethodTarget::~KeshMethodTarget() = default;

// ---- KeshPackageInfo ---------------------------------------------------------------------

void* KeshPackageInfo::operator new(std::size_t size) noexcept {
  // Being noexcept, a null return from allocate makes the new-expression give null without running
  // a constructor.
  return hostsim::detail::allocate(size, false);
}
// Memory from allocate goes back through release, never through the global delete.
void KeshPackageInfo::operator delete(void* p) noexcept { hostsim::detail::release(p); }

KeshPackageInfo::~KeshPackageInfo() = default;
// Default answers: empty descriptions, nothing loadable, destructible and unlocked.
const char* KeshPackageInfo::getDescription() const { return ""; }
const char* KeshPackageInfo::getDetailedDescription() const { return ""; }
KeshPackageInfo* KeshPackageInfo::attemptToLoadSubPackage(const char*) { return nullptr; }
KeshClassInfo* KeshPackageInfo::attemptToLoadClass(const char*) { return nullptr; }
void* KeshPackageInfo::attemptToLoadFunction(const char*) { return nullptr; }
void* KeshPackageInfo::attemptToLoadType(const char*) { return nullptr; }
void* KeshPackageInfo::getMethodSelector() { return nullptr; }
// By default nothing is registered with the target.
void KeshPackageInfo::defineContents(KeshPackageTarget&) {}
bool KeshPackageInfo::isDestructible() const { return true; }
bool KeshPackageInfo::isLocked() const { return false; }

// ---- KeshPackage ---------------------------------------------------------------------------

namespace {
// Packages queued by addPackage and not yet taken; never destroyed.
std::vector<KeshPackageInfo*>& pendingPackages() {
  static std::vector<KeshPackageInfo*>* list = new std::vector<KeshPackageInfo*>;
  return *list;
}
}  // namespace

// Null is dropped; the same info added twice is queued twice.
void KeshPackage::addPackage(KeshPackageInfo* info) {
  if (info != nullptr) pendingPackages().push_back(info);
}

// ---- KeshClassInfo ---------------------------------------------------------------------------

KeshClassInfo::~KeshClassInfo() = default;
const char* KeshClassInfo::getDescription() const { return ""; }
const char* KeshClassInfo::getDetailedDescription() const { return ""; }
int KeshClassInfo::getAccess() const { return 0; }
void KeshClassInfo::defineMethods(KeshMethodTarget&) {}
// The default makes no instance and gives null; the default destroyInstance does nothing with the
// native pointer.
void* KeshClassInfo::createInstance(void*, int32_t, ArgumentSlot*) { return nullptr; }
void KeshClassInfo::destroyInstance(void*, void*) {}
bool KeshClassInfo::classQueryA() const { return false; }
bool KeshClassInfo::isHidden() const { return false; }
bool KeshClassInfo::isPropertyNameReservedByThisClass(const char*) const { return false; }
bool KeshClassInfo::classQueryB(KeshNameID) const { return false; }
bool KeshClassInfo::classQueryC(KeshNameID) const { return false; }
bool KeshClassInfo::classQueryD() const { return false; }
bool KeshClassInfo::isEnumeration() const { return false; }
int KeshClassInfo::getConnectAccess() const { return 0; }
int KeshClassInfo::getConnectivity() const { return 0; }
void* KeshClassInfo::getCustomConnector() const { return nullptr; }
bool KeshClassInfo::areChildrenSaved() const { return false; }
bool KeshClassInfo::classQueryE() const { return false; }
bool KeshClassInfo::classQueryF() const { return false; }
bool KeshClassInfo::isPropertyTruncationAllowed() const { return false; }
bool KeshClassInfo::isConstructedOnLoad() const { return false; }
bool KeshClassInfo::arePropertiesCaseInsensitive() const { return false; }
bool KeshClassInfo::isInstanceLeaf() const { return false; }
bool KeshClassInfo::isDestructible() const { return true; }
bool KeshClassInfo::isLocked() const { return false; }
void* KeshClassInfo::attemptToLoadProperty(const char*) { return nullptr; }
void* KeshClassInfo::attemptToLoadMethod(const char*) { return nullptr; }
void* KeshClassInfo::attemptToLoadEvent(const char*) { return nullptr; }
void KeshClassInfo::instanceLoaded(void*) {}
bool KeshClassInfo::customSave() const { return false; }
bool KeshClassInfo::customLoad() const { return false; }
void* KeshClassInfo::getModule() const { return nullptr; }
// Unlike the other boolean queries, class functions are allowed by default.
bool KeshClassInfo::areClassFunctionsAllowed() const { return true; }
bool KeshClassInfo::doEventsHaveSeparateNamespace() const { return false; }

// ---- KeshMethodInfo ---------------------------------------------------------------------------

void* KeshMethodInfo::operator new(std::size_t size) noexcept {
  return hostsim::detail::allocate(size, false);
}
void KeshMethodInfo::operator delete(void* p) noexcept { hostsim::detail::release(p); }

KeshMethodInfo::~KeshMethodInfo() = default;
const char* KeshMethodInfo::getDescription() const { return ""; }
const char* KeshMethodInfo::getDetailedDescription() const { return ""; }
int KeshMethodInfo::getMemberAccess() const { return 0; }
// A method by default dispatches on its first argument and is visible and destructible; the other
// flags answer false.
bool KeshMethodInfo::isFirstArgDispatch() const { return true; }
bool KeshMethodInfo::isStatic() const { return false; }
bool KeshMethodInfo::isAbstract() const { return false; }
bool KeshMethodInfo::isSealed() const { return false; }
bool KeshMethodInfo::isVisible() const { return true; }
bool KeshMethodInfo::isDestructible() const { return true; }
bool KeshMethodInfo::isLocked() const { return false; }
bool KeshMethodInfo::doesMethodOverrideAllSignatures() const { return false; }

// ---- host objects ------------------------------------------------------------------------------

KeshInterface::KeshInterface(KeshClassInfo* classInfo, KeshNameID className, void* native)
    : classInfo_(classInfo), className_(className), native_(native) {}

KeshInterface::~KeshInterface() = default;

// Set by deleteObject and never cleared.
bool KeshInterface::isInvalid() const { return invalid_; }

KeshNameID KeshInterface::getClassNameID() const { return className_; }

void* KeshInterface::getNativeObject(KeshNameID className) const {
  // Names compare by interned address, so asking with any class other than the object's own gives
  // null.
  if (invalid_ || className != className_) return nullptr;
  return native_;
}

// Runs at most once per object: later calls, including a re-entrant one from inside
// destroyInstance, return at once because invalid_ is set first.
void KeshInterface::deleteObject(void* context) {
  if (invalid_) return;
  invalid_ = true;
  void* native = native_;
  // Cleared before destroyInstance runs, so the object holds no pointer to the native object being
  // destroyed.
  native_ = nullptr;
  // An object made without class info, as vqCreateHandleObject makes, only becomes invalid.
  if (classInfo_ != nullptr) classInfo_->destroyInstance(context, native);
}

void KeshInterface::addRef() { ++refs_; }

void KeshInterface::release() {
  // Releasing with no reference held aborts through fail rather than letting the count go below
  // zero.
  if (refs_ <= 0) hostsim::detail::fail("KeshInterface::release without a reference");
  if (--refs_ > 0) return;
  // The last reference went: the object is deleted, as the host deletes an
  // object nothing refers to any more.
  deleteObject(nullptr);
  // After this no member may be touched, and the releasing caller must not use the pointer again.
  delete this;
}

KeshInterfacePtr::KeshInterfacePtr(KeshInterface* p) : p_(p) {
  if (p_ != nullptr) p_->addRef();
}

KeshInterfacePtr::KeshInterfacePtr(const KeshInterfacePtr& other) : p_(other.p_) {
  if (p_ != nullptr) p_->addRef();
}

KeshInterfacePtr& KeshInterfacePtr::operator=(const KeshInterfacePtr& other) {
  // The new object gains its reference before the old one is released, so assigning a pointer to
  // the object already held never lets its count reach zero and delete it.
  if (other.p_ != nullptr) other.p_->addRef();
  KeshInterface* old = p_;
  p_ = other.p_;
  if (old != nullptr) old->release();
  return *this;
}

// Dropping the last reference deletes the object through release.
KeshInterfacePtr::~KeshInterfacePtr() {
  if (p_ != nullptr) p_->release();
}

}  // namespace vkesh

namespace hostsim { namespace detail {

// Takes the packages handed to addPackage since the last call.
std::vector<vkesh::KeshPackageInfo*> takePendingPackages() {
  std::vector<vkesh::KeshPackageInfo*> out;
  // The swap leaves the pending list empty, so each package is handed out by one call only; a
  // second call with no addPackage in between gives an empty vector.
  out.swap(vkesh::pendingPackages());
  return out;
}

}}  // namespace hostsim::detail
