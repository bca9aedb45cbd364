// The host dispatcher: a stack of named function scopes.
#include "host/v_dispatcher.h"

#include "internal.h"

namespace {
Vdispatcher& mainDispatcher() {
  static Vdispatcher* d = new Vdispatcher;
  return *d;
}
}  // namespace

Vdispatcher* Vdispatcher::pDMain = &mainDispatcher();

Vfh_VELTRA_fn* Vdispatcher::GetCurrentlyExecutingFunctionScope() {
  // A returned scope stays valid until it is left (deque entries never move).
  if (scopes_.empty()) return nullptr;
  return &scopes_.back();
}

const char* Vdispatcher::get_hfuncname(int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) {
    hostsim::detail::fail("get_hfuncname(%d): no such function index", index);
  }
  return names_[static_cast<std::size_t>(index)].c_str();
}

void Vdispatcher::enterFunction(const std::string& name) {
  // Every function name gets its own index; names are never dropped, so an
  // index handed out stays meaningful.
  int32_t index = -1;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      index = static_cast<int32_t>(i);
      break;
    }
  }
  if (index < 0) {
    names_.push_back(name);
    index = static_cast<int32_t>(names_.size() - 1);
  }
  scopes_.emplace_back(this, index);
}

void Vdispatcher::leaveFunction() {
  if (scopes_.empty()) hostsim::detail::fail("leaveFunction without a running function scope");
  scopes_.pop_back();
}
