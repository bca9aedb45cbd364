// Host exception hierarchy. Every key function lives in the host library so
// that one typeinfo exists per class, whoever throws and whoever catches.
#pragma once
#include <exception>
#include <string>
#include "host/hu.h"

namespace Brelloc { namespace System {

class HOST_API IException : public std::exception {
 public:
  ~IException() override;
  const char* what() const noexcept override;
};

class HOST_API IUserException : public IException {
 public:
  ~IUserException() override;
};

}}  // namespace Brelloc::System

namespace vkesh {

class HOST_API KeshException : public Brelloc::System::IUserException {
 public:
  ~KeshException() override;
};

class HOST_API KeshMsgException : public KeshException {
 public:
  ~KeshMsgException() override;
};

// Thrown when the class-object system or a module cannot get memory.
class HOST_API KeshOutOfMemoryException : public KeshMsgException {
 public:
  KeshOutOfMemoryException();
  ~KeshOutOfMemoryException() override;
  const char* what() const noexcept override;
};

}  // namespace vkesh

// The exception that cvsvThrowIExceptionFromDiagnostic throws: a diagnostic
// made from a message identifier, tagged with the running host function.
class HOST_API cvsvHostException : public Brelloc::System::IUserException {
 public:
  cvsvHostException(std::string identifier, bool hasLabel, std::string label,
                    std::string message, bool hasFunction, std::string function);
  ~cvsvHostException() override;
  const char* what() const noexcept override;

  // "ZEB:zeb:NON_EXISTENT" style identifier.
  const std::string& identifier() const { return identifier_; }
  bool hasLabel() const { return hasLabel_; }
  const std::string& label() const { return label_; }
  const std::string& message() const { return message_; }
  // False when no host function was running when the error was raised.
  bool hasFunctionName() const { return hasFunction_; }
  const std::string& functionName() const { return function_; }

 private:
  std::string identifier_;
  bool hasLabel_;
  std::string label_;
  std::string message_;
  bool hasFunction_;
  std::string function_;
};
