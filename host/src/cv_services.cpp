// Product-family services: diagnostics made from message identifiers.
#include "host/cv_services.h"

#include <memory>
#include <string>

#include "host/exceptions.h"

// Holds the parts copied out of a message identifier until a throw consumes them.
struct cvsvDiagnosticImpl {
  std::string identifier;
  bool hasLabel;
  std::string label;
  std::string text;
};

// The caller owns the returned diagnostic; the label is read only when the identifier reports one,
// otherwise it stays empty.
cvsvDiagnosticImpl* cvsvCreateDiagnosticFromMessageID(const gx::i18n::BaseMsgID& id) {
  const bool hasLabel = id.hasLabel();
  return new cvsvDiagnosticImpl{id.identifier(), hasLabel, hasLabel ? id.label() : std::string(),
                                id.text()};
}

// Always throws cvsvHostException; it takes the diagnostic over and nulls the caller's pointer
// first, so the diagnostic is freed on every path.
void cvsvThrowIExceptionFromDiagnostic(cvsvDiagnosticImpl*& diagnostic, const char* functionName) {
  std::unique_ptr<cvsvDiagnosticImpl> taken(diagnostic);
  diagnostic = nullptr;
  // A null diagnostic still throws, with a fixed identifier and text.
  if (!taken) {
    throw cvsvHostException("host:cvsv:noDiagnostic", false, "", "No diagnostic to throw.",
                            functionName != nullptr, functionName ? functionName : "");
  }
  // The fields are moved into the exception before unwinding lets taken free the diagnostic.
  throw cvsvHostException(std::move(taken->identifier), taken->hasLabel, std::move(taken->label),
                          std::move(taken->text), functionName != nullptr,
                          functionName ? functionName : "");
}
