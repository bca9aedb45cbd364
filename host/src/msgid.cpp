// The message catalogue: identifiers and message texts.
#include "host/msgid.h"

namespace gx { namespace i18n {

BaseMsgID::~BaseMsgID() = default;

// Messages without a label all answer the same empty string. It is allocated once and never
// destroyed, so the returned reference stays valid through the end of the program.
const std::string& BaseMsgID::label() const {
  static const std::string* none = new std::string();
  return *none;
}

}}  // namespace gx::i18n

namespace ZEB { namespace zeb {

namespace {
// Puts label in place of the first "%s" of pattern.
std::string fill(const char* pattern, const std::string& label) {
  // Only the first "%s" is replaced; a pattern without one comes back unchanged, and a "%s" inside
  // the label is not expanded again. E.g. fill("%s must be positive.", "N") gives "N must be
  // positive.".
  std::string text(pattern);
  std::string::size_type at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, label);
  return text;
}
}  // namespace

// Defines a labelled message class. The constructor copies the label, and identifier() is
// "ZEB:zeb:" followed by the class name turned into text by the preprocessor, e.g.
// "ZEB:zeb:NOT_POSITIVE". text() fills the label into the pattern on each call.
#define ZEB_LABELLED_DEF(NAME, PATTERN)                                           \
  NAME::NAME(const std::string& label) : label_(label) {}                         \
  NAME::~NAME() = default;                                                        \
  const char* NAME::identifier() const { return "ZEB:zeb:" #NAME; }               \
  std::string NAME::text() const { return fill(PATTERN, label_); }

// The same for messages without a label: text() always returns the fixed TEXT, and identifier() is
// built the same way.
#define ZEB_PLAIN_DEF(NAME, TEXT)                                                 \
  NAME::NAME() = default;                                                         \
  NAME::~NAME() = default;                                                        \
  const char* NAME::identifier() const { return "ZEB:zeb:" #NAME; }               \
  std::string NAME::text() const { return TEXT; }

// E.g. TYPE_MISMATCH("x").text() reads "The type of x does not match what is expected.", and
// NON_EXISTENT("file") reads "The file does not exist.".
ZEB_LABELLED_DEF(TYPE_MISMATCH, "The type of %s does not match what is expected.")
ZEB_LABELLED_DEF(NOT_POSITIVE, "%s must be positive.")
ZEB_LABELLED_DEF(NOT_INTEGER, "%s must be an integer.")
ZEB_LABELLED_DEF(NOT_VECTOR, "%s must be a vector.")
ZEB_LABELLED_DEF(NOT_1BY2VECTOR, "%s must be a 1-by-2 vector.")
ZEB_LABELLED_DEF(NOT_NUMERIC_SCALAR, "%s must be a numeric scalar.")
ZEB_LABELLED_DEF(NOT_INTEGER_SCALAR, "%s must be an integer scalar.")
ZEB_LABELLED_DEF(NOT_LOGICAL_SCALAR, "%s must be a logical scalar.")
ZEB_LABELLED_DEF(INPUT_MISMATCH, "Invalid input: %s expected.")
ZEB_LABELLED_DEF(NOT_NUMERIC, "%s must be numeric.")
ZEB_LABELLED_DEF(NUMBER_OF_FIELDS, "Wrong number of fields in %s.")
ZEB_LABELLED_DEF(NON_EXISTENT, "The %s does not exist.")

ZEB_PLAIN_DEF(UNSUPPORTED_KEY, "Unsupported key type.")
ZEB_PLAIN_DEF(EMPTY_MAP, "The map is empty.")
ZEB_PLAIN_DEF(KEY_NOT_IN_MAP, "The key is not in the map.")
ZEB_PLAIN_DEF(INVALID_SIGNATURE, "Invalid method signature.")
ZEB_PLAIN_DEF(INVALID_OBJ, "The object is not valid.")
ZEB_PLAIN_DEF(TOL_TYPE, "Invalid tolerance type.")
ZEB_PLAIN_DEF(MISSING_FIELD, "A required field is missing.")
ZEB_PLAIN_DEF(INVALID_COLOR, "Invalid line color.")
ZEB_PLAIN_DEF(INDEX_OUT_OF_BOUNDS, "Index out of bounds.")
ZEB_PLAIN_DEF(INVALID_ORDER, "Invalid order.")
ZEB_PLAIN_DEF(INVALID_SYNC, "Invalid synchronization method.")
ZEB_PLAIN_DEF(INVALID_INTERP, "Invalid interpolation method.")
ZEB_PLAIN_DEF(SYNC_TYPE, "Invalid synchronization type.")
ZEB_PLAIN_DEF(FILE_NOT_LOCATED, "The data file could not be located.")
ZEB_PLAIN_DEF(KEY_NEEDS_VALUE, "Every key needs a value.")
ZEB_PLAIN_DEF(ARRAY_KEYS_NOT_ALLOWED, "Arrays of keys are not allowed.")
ZEB_PLAIN_DEF(EMPTY_KEY, "The key is empty.")

#undef ZEB_LABELLED_DEF
#undef ZEB_PLAIN_DEF

}}  // namespace ZEB::zeb
