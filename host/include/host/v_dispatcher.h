// Host dispatcher: names the host function that is running.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "host/hu.h"

class Vdispatcher;

// The scope of one running host function.
class HOST_API Vfh_VELTRA_fn {
 public:
  Vfh_VELTRA_fn(Vdispatcher* owner, int32_t index) : owner_(owner), index_(index) {}
  Vdispatcher* owner() const { return owner_; }
  int32_t functionIndex() const { return index_; }
 private:
  Vdispatcher* owner_;
  int32_t index_;
};

class HOST_API Vdispatcher {
 public:
  // The host's main dispatcher.
  static Vdispatcher* pDMain;

  // The innermost running function scope, or null when none runs.
  Vfh_VELTRA_fn* GetCurrentlyExecutingFunctionScope();
  // The name of the function with that index in this dispatcher.
  const char* get_hfuncname(int32_t index);

  // Host side: enter and leave a function scope (the stand-in's session does
  // this around every method call).
  void enterFunction(const std::string& name);
  void leaveFunction();

 private:
  // Deques: entries never move, so handed-out scopes and names stay valid.
  std::deque<std::string> names_;
  std::deque<Vfh_VELTRA_fn> scopes_;
};
