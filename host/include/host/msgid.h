// Message identifiers of the product family's catalogue (libbrZEB_res).
// A message-identifier object names one catalogue entry; twelve of them carry
// a label (the offending input or the expected kind of value).
#pragma once
#include <string>
#include "host/hu.h"

namespace gx { namespace i18n {

// The type that throwFromMessageID accepts; each concrete class below names one catalogue entry.
class HOST_API BaseMsgID {
 public:
  virtual ~BaseMsgID();
  // The identifier, e.g. "ZEB:zeb:NON_EXISTENT".
  virtual const char* identifier() const = 0;
  // The message text from the catalogue, with the label put in.
  virtual std::string text() const = 0;
  // Plain message classes keep this false, while the labelled ones override it to true.
  virtual bool hasLabel() const { return false; }
  // Not inline here, unlike hasLabel. The labelled classes override it to return their stored
  // label by reference.
  virtual const std::string& label() const;
};

}}  // namespace gx::i18n

namespace ZEB { namespace zeb {

// Declares a message class that takes its label at construction and keeps it in label_. For
// example, NON_EXISTENT id("Run ID") reports hasLabel true and label "Run ID".
#define ZEB_MSGID_LABELLED(NAME)                                   \
  class HOST_API NAME : public gx::i18n::BaseMsgID {               \
   public:                                                         \
    explicit NAME(const std::string& label);                       \
    ~NAME() override;                                              \
    const char* identifier() const override;                       \
    std::string text() const override;                             \
    bool hasLabel() const override { return true; }                \
    const std::string& label() const override { return label_; }   \
   private:                                                        \
    std::string label_;                                            \
  };

// Declares a default-constructible message class that carries no label and keeps the base hasLabel
// and label.
#define ZEB_MSGID_PLAIN(NAME)                                      \
  class HOST_API NAME : public gx::i18n::BaseMsgID {               \
   public:                                                         \
    NAME();                                                        \
    ~NAME() override;                                              \
    const char* identifier() const override;                       \
    std::string text() const override;                             \
  };

// Both macros are undefined right after these lists, so no other header can declare further
// message classes with them.
ZEB_MSGID_LABELLED(TYPE_MISMATCH)
ZEB_MSGID_LABELLED(NOT_POSITIVE)
ZEB_MSGID_LABELLED(NOT_INTEGER)
ZEB_MSGID_LABELLED(NOT_VECTOR)
ZEB_MSGID_LABELLED(NOT_1BY2VECTOR)
ZEB_MSGID_LABELLED(NOT_NUMERIC_SCALAR)
ZEB_MSGID_LABELLED(NOT_INTEGER_SCALAR)
ZEB_MSGID_LABELLED(NOT_LOGICAL_SCALAR)
ZEB_MSGID_LABELLED(INPUT_MISMATCH)
ZEB_MSGID_LABELLED(NOT_NUMERIC)
ZEB_MSGID_LABELLED(NUMBER_OF_FIELDS)
ZEB_MSGID_LABELLED(NON_EXISTENT)

ZEB_MSGID_PLAIN(UNSUPPORTED_KEY)
ZEB_MSGID_PLAIN(EMPTY_MAP)
ZEB_MSGID_PLAIN(KEY_NOT_IN_MAP)
ZEB_MSGID_PLAIN(INVALID_SIGNATURE)
ZEB_MSGID_PLAIN(INVALID_OBJ)
ZEB_MSGID_PLAIN(TOL_TYPE)
ZEB_MSGID_PLAIN(MISSING_FIELD)
ZEB_MSGID_PLAIN(INVALID_COLOR)
ZEB_MSGID_PLAIN(INDEX_OUT_OF_BOUNDS)
ZEB_MSGID_PLAIN(INVALID_ORDER)
ZEB_MSGID_PLAIN(INVALID_SYNC)
ZEB_MSGID_PLAIN(INVALID_INTERP)
ZEB_MSGID_PLAIN(SYNC_TYPE)
ZEB_MSGID_PLAIN(FILE_NOT_LOCATED)
ZEB_MSGID_PLAIN(KEY_NEEDS_VALUE)
ZEB_MSGID_PLAIN(ARRAY_KEYS_NOT_ALLOWED)
ZEB_MSGID_PLAIN(EMPTY_KEY)

#undef ZEB_MSGID_LABELLED
#undef ZEB_MSGID_PLAIN

}}  // namespace ZEB::zeb
