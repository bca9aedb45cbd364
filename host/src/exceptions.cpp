/*
 * Out-of-line destructors and what() bodies for the host's exception types. cvsvHostException
 * moves in an identifier, a label and a function name, each of the last two with a flag saying
 * whether it is present, and a message. Its what() points into message_, so the text lasts only as
 * long as the exception. IException and KeshOutOfMemoryException answer fixed texts.
 */
#include "host/exceptions.h"

#include <utility>

namespace Brelloc { namespace System {

IException::~IException() = default;
const char* IException::what() const noexcept { return "host exception"; }
IUserException::~IUserException() = default;

}}  // namespace Brelloc::System

namespace vkesh {

KeshException::~KeshException() = default;
KeshMsgException::~KeshMsgException() = default;
KeshOutOfMemoryException::KeshOutOfMemoryException() = default;
KeshOutOfMemoryException::~KeshOutOfMemoryException() = default;
const char* KeshOutOfMemoryException::what() const noexcept {
  return "Out of memory: the class-object system could not get memory.";
}

}  // namespace vkesh

cvsvHostException::cvsvHostException(std::string identifier, bool hasLabel, std::string label,
                                     std::string message, bool hasFunction, std::string function)
    : identifier_(std::move(identifier)),
      hasLabel_(hasLabel),
      label_(std::move(label)),
      message_(std::move(message)),
      hasFunction_(hasFunction),
      function_(std::move(function)) {}

cvsvHostException::~cvsvHostException() = default;

const char* cvsvHostException::what() const noexcept { return message_.c_str(); }
