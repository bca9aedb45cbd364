// Comparison-settings records to and from host structs; method-name parsers.
#include "engine/settings_struct.h"

#include <cctype>

#include "engine/host_arrays.h"
#include "engine/labels.h"
#include "errors/errors.h"

namespace zeb {

namespace {

// Field positions are fixed: 0 is toleranceType, 1 to 9 are the nine values, 10 is fcnCall.
// toleranceToStruct and toleranceFromStruct index by these positions.
const int kToleranceFieldCount = 11;
const char* const kToleranceFields[kToleranceFieldCount] = {
    "toleranceType", "absolute", "relative",      "timeStart", "timeEnd", "timeStep",
    "initAbsTolVal", "absStep",  "initRelTolVal", "relStep",   "fcnCall"};

// Labels of the nine value fields (fields 2 to 10), in field order.
const char* const kToleranceValueLabels[9] = {
    "Absolute tolerance",          // absolute
    "Relative tolerance",          // relative
    "Start time",                  // timeStart
    "End time",                    // timeEnd
    "Time step",                   // timeStep
    "Initial absolute tolerance",  // initAbsTolVal
    "Absolute step",               // absStep
    "Initial relative tolerance",  // initRelTolVal
    "Relative step"};              // relStep

const int kSyncFieldCount = 5;
const char* const kSyncFields[kSyncFieldCount] = {
    "SyncMethod", "InterpMethod", "UniformTimeInterval", "customSyncMethod", "syncType"};

// A name's position in its table is the method number that records store. kSyncMethodCount and
// kInterpMethodCount fix the table sizes.
const char* const kSyncMethodNames[kSyncMethodCount] = {"union", "intersection", "uniform"};
const char* const kInterpMethodNames[kInterpMethodCount] = {"zoh", "linear"};

std::string upperCased(std::string text) {
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    // Casts to unsigned char first, because std::toupper is undefined for negative char values
    // other than EOF.
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// The index of `name` (upper-cased) among the upper-cased `names`, or -1.
int findUpperCased(const std::string& name, const char* const* names, int count) {
  // Upper-cases both sides on each comparison. For example, "Linear" becomes "LINEAR" and matches
  // "linear" at index 1, while " linear" with a leading space matches nothing.
  const std::string wanted = upperCased(name);
  for (int i = 0; i < count; ++i) {
    if (wanted == upperCased(names[i])) return i;
  }
  return -1;
}

// A value truncated toward zero lies in [low, high] exactly when the value
// lies strictly between low - 1 and high + 1; NaN lies nowhere. Testing this
// before converting keeps NaN and huge values out of the integer conversion.
bool truncatesInto(double value, int low, int high) {
  // With low 0 and high 2, the value 2.9 passes and truncates to 2, -0.5 passes and truncates to
  // 0, and 3.0 and NaN fail.
  return value > static_cast<double>(low) - 1.0 && value < static_cast<double>(high) + 1.0;
}

bool isRealNumericScalar(const vqArray* a) {
  return vqIsNumeric(a) && vqIsScalar(a) && !vqIsComplex(a);
}

void checkStructShape(const vqArray* array, int fieldCount, const char* countLabel) {
  // A null pointer is treated as an unknown class, so it raises the struct mismatch instead of
  // being passed to the host queries.
  const vqClassID cls = array ? vqGetClassID(array) : vqUNKNOWN_CLASS;
  if ((cls != vqSTRUCT_CLASS && cls != vqOBJECT_CLASS) || vqIsEmpty(array)) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kStruct);
    throwFromMessageID(id);
  }
  // The count must be exact: a struct with all the names plus an extra field is refused.
  if (vqGetNumberOfFields(array) != fieldCount) {
    ZEB::zeb::NUMBER_OF_FIELDS id(countLabel);
    throwFromMessageID(id);
  }
}

// Fetches the named fields of element 0; a field that is absent (or holds no
// value) raises MISSING_FIELD.
void fetchFields(const vqArray* array, const char* const* names, int count, const vqArray** out) {
  for (int i = 0; i < count; ++i) {
    // Only element 0 is read; any further elements of a struct array are ignored.
    out[i] = vqGetField_730(array, 0, names[i]);
    if (out[i] == nullptr) {
      ZEB::zeb::MISSING_FIELD id;
      throwFromMessageID(id);
    }
  }
}

template <typename T>
vqArray* numericScalar(const char* className, T value) {
  const std::size_t dims[2] = {1, 1};
  // The value is passed by address as one element, so className must name the class that matches
  // T.
  return createNumericVqArray(2, dims, className, &value, 1);
}

vqArray* newStruct(const char* const* names, int count) {
  const std::size_t dims[2] = {1, 1};
  // madeByHost turns a null result into the out-of-memory exception.
  return madeByHost(vqCreateStructArray_730(2, dims, count, const_cast<const char**>(names)));
}

}  // namespace

const char* syncMethodName(int32_t method) {
  // Negative numbers and numbers at or past the count give null. The check functions and
  // syncOptionsToStruct rely on this.
  return (method >= 0 && method < kSyncMethodCount) ? kSyncMethodNames[method] : nullptr;
}

const char* interpMethodName(int32_t method) {
  return (method >= 0 && method < kInterpMethodCount) ? kInterpMethodNames[method] : nullptr;
}

void checkSyncMethod(int32_t method) {
  if (syncMethodName(method) == nullptr) {
    ZEB::zeb::INVALID_SYNC id;
    throwFromMessageID(id);
  }
}

void checkInterpMethod(int32_t method) {
  if (interpMethodName(method) == nullptr) {
    ZEB::zeb::INVALID_INTERP id;
    throwFromMessageID(id);
  }
}

int32_t parseSyncMethod(std::string name) {
  // The table index found is returned unchanged as the method number, for example "UNIFORM" gives
  // 2.
  const int32_t method = findUpperCased(name, kSyncMethodNames, kSyncMethodCount);
  if (method < 0) {
    ZEB::zeb::INVALID_SYNC id;
    throwFromMessageID(id);
  }
  return method;
}

int32_t parseInterpMethod(std::string name) {
  const int32_t method = findUpperCased(name, kInterpMethodNames, kInterpMethodCount);
  if (method < 0) {
    ZEB::zeb::INVALID_INTERP id;
    throwFromMessageID(id);
  }
  return method;
}

vqArray* toleranceToStruct(const Tolerance& t) {
  // TempArray destroys the struct, with every field already set, if a later field cannot be made.
  // release hands it to the caller only once all fields are in place.
  TempArray s(newStruct(kToleranceFields, kToleranceFieldCount));
  const double values[9] = {t.absolute,      t.relative, t.timeStart,     t.timeEnd, t.timeStep,
                            t.initAbsTolVal, t.absStep,  t.initRelTolVal, t.relStep};
  vqSetFieldByNumber_730(s.get(), 0, 0, numericScalar<int32_t>("int32", t.toleranceType));
  for (int i = 0; i < 9; ++i) {
    vqSetFieldByNumber_730(s.get(), 0, i + 1, numericScalar<double>("double", values[i]));
  }
  vqSetFieldByNumber_730(s.get(), 0, 10, createTextVqArray(t.fcnCall));
  return s.release();
}

vqArray* syncOptionsToStruct(const SyncOptions& o) {
  TempArray s(newStruct(kSyncFields, kSyncFieldCount));
  const char* sync = syncMethodName(o.SyncMethod);
  const char* interp = interpMethodName(o.InterpMethod);
  vqSetFieldByNumber_730(s.get(), 0, 0, createTextVqArray(sync ? sync : ""));
  vqSetFieldByNumber_730(s.get(), 0, 1, createTextVqArray(interp ? interp : ""));
  vqSetFieldByNumber_730(s.get(), 0, 2, numericScalar<double>("double", o.UniformTimeInterval));
  vqSetFieldByNumber_730(s.get(), 0, 3, createTextVqArray(o.customSyncMethod));
  vqSetFieldByNumber_730(s.get(), 0, 4, numericScalar<int32_t>("int32", o.syncType));
  return s.release();
}

Tolerance toleranceFromStruct(const vqArray* array) {
  checkStructShape(array, kToleranceFieldCount, "11");
  const vqArray* f[kToleranceFieldCount];
  fetchFields(array, kToleranceFields, kToleranceFieldCount, f);

  Tolerance t;
  // The range is tested before the cast, so NaN or a huge double never reaches the integer
  // conversion. For example, 2.7 gives type 2 and -0.9 gives 0.
  if (!isRealNumericScalar(f[0]) || !truncatesInto(vqGetScalar(f[0]), 0, 2)) {
    ZEB::zeb::TOL_TYPE id;
    throwFromMessageID(id);
  }
  t.toleranceType = static_cast<int32_t>(vqGetScalar(f[0]));

  double values[9];
  for (int i = 0; i < 9; ++i) {
    // The fields are checked in field order, so the label of the first non-numeric value is the
    // one reported.
    if (!isRealNumericScalar(f[i + 1])) {
      ZEB::zeb::NOT_NUMERIC id(kToleranceValueLabels[i]);
      throwFromMessageID(id);
    }
    values[i] = vqGetScalar(f[i + 1]);
  }
  // Only the class of fcnCall is checked; a char array of any shape is accepted.
  if (vqGetClassID(f[10]) != vqCHAR_CLASS) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kCharacterOfStrings);
    throwFromMessageID(id);
  }
  t.absolute = values[0];
  t.relative = values[1];
  t.timeStart = values[2];
  t.timeEnd = values[3];
  t.timeStep = values[4];
  t.initAbsTolVal = values[5];
  t.absStep = values[6];
  t.initRelTolVal = values[7];
  t.relStep = values[8];
  t.fcnCall = vqArrayToStdString(f[10]);
  return t;
}

SyncOptions syncOptionsFromStruct(const vqArray* array) {
  checkStructShape(array, kSyncFieldCount, "5");
  const vqArray* f[kSyncFieldCount];
  fetchFields(array, kSyncFields, kSyncFieldCount, f);

  // Every class mismatch here raises MISSING_FIELD, the same error as an absent name.
  if (vqGetClassID(f[0]) != vqCHAR_CLASS || vqGetClassID(f[1]) != vqCHAR_CLASS ||
      vqGetClassID(f[2]) != vqDOUBLE_CLASS || vqGetClassID(f[3]) != vqCHAR_CLASS ||
      !vqIsNumeric(f[4])) {
    ZEB::zeb::MISSING_FIELD id;
    throwFromMessageID(id);
  }
  const std::string syncName = vqArrayToStdString(f[0]);
  const std::string interpName = vqArrayToStdString(f[1]);
  SyncOptions o;
  o.UniformTimeInterval = vqGetScalar(f[2]);
  o.customSyncMethod = vqArrayToStdString(f[3]);
  // syncType may be of any numeric class. For example, 1.5 truncates to 1, while 2 or NaN raises
  // SYNC_TYPE.
  const double syncType = vqGetScalar(f[4]);
  if (!truncatesInto(syncType, 0, 1)) {
    ZEB::zeb::SYNC_TYPE id;
    throwFromMessageID(id);
  }
  o.syncType = static_cast<int32_t>(syncType);
  // The names are parsed only after the syncType check, so SYNC_TYPE is reported before
  // INVALID_SYNC or INVALID_INTERP.
  o.SyncMethod = parseSyncMethod(syncName);
  o.InterpMethod = parseInterpMethod(interpName);
  return o;
}

}  // namespace zeb
