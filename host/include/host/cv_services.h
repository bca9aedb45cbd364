// Product-family services: diagnostics made from message identifiers.
#pragma once
#include "host/msgid.h"

struct cvsvDiagnosticImpl;

// A new diagnostic for the identifier; copies identifier, label and text, so
// the message object may die before the diagnostic is thrown.
HOST_API cvsvDiagnosticImpl* cvsvCreateDiagnosticFromMessageID(const gx::i18n::BaseMsgID& id);

// Throws the diagnostic as a cvsvHostException tagged with functionName
// (null: untagged) and takes the diagnostic over. Never returns.
[[noreturn]] HOST_API void cvsvThrowIExceptionFromDiagnostic(cvsvDiagnosticImpl*& diagnostic,
                                                             const char* functionName);
