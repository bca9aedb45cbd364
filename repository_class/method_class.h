// The declaration of one method class of Corvane.zeb.SignalRepository.
#pragma once
#include <cstdint>

#include "host/vkesh.h"
#include "invoke/method_base.h"

// Declares one method class of the repository. Its constructor (name and
// signature) and destructor are generated from the registration table in
// repository_methods.cpp, the one place where host names and signatures are
// written; the method's own source file defines only its invoke:
//   ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryRemove)   // in a header
//   void SignalRepositoryRemove::invoke(void* context, int32_t* outputCount,
//       ArgumentSlot* outputs, int32_t inputCount, ArgumentSlot* inputs) {...}
// Use it inside namespace zeb.
#define ZEB_REPOSITORY_METHOD_CLASS(Class)                                            \
  class Class : public ::zeb::ZEBKeshMethodInfo {                                     \
   public:                                                                            \
    Class();                                                                          \
    ~Class() override;                                                                \
    void invoke(void* context, int32_t* outputCount, ArgumentSlot* outputs,           \
                int32_t inputCount, ArgumentSlot* inputs) override;                  \
  };
