// Host array API (libvq). A vqArray is opaque: every read and write goes
// through these functions. Data is column-major; characters are 16-bit.
//
// Lifetime: an array created while a host call is running is a temporary of
// that call and is destroyed when the call returns, unless it was made
// persistent (vqSetArrayScope(a, 0)), handed back in an output cell, or given
// to a parent (struct field). Outside any call, arrays live until destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "host/hu.h"

struct vqArray;

typedef int vqClassID;
enum : vqClassID {
  vqUNKNOWN_CLASS = 0,
  vqSTRUCT_CLASS = 2,
  vqLOGICAL_CLASS = 3,
  vqCHAR_CLASS = 4,
  vqCELL_CLASS = 5,
  vqDOUBLE_CLASS = 6,
  vqSINGLE_CLASS = 7,
  vqINT8_CLASS = 8,
  vqUINT8_CLASS = 9,
  vqINT16_CLASS = 10,
  vqUINT16_CLASS = 11,
  vqINT32_CLASS = 12,
  vqUINT32_CLASS = 13,
  vqINT64_CLASS = 14,
  vqUINT64_CLASS = 15,
  vqKESH_OBJECT_CLASS = 17,  // objects of the class-object system (module objects, handles)
  vqOBJECT_CLASS = 18,       // other objects, such as timeseries
};

typedef int vqComplexity;
enum : vqComplexity { vqREAL = 0, vqCOMPLEX = 1 };

typedef uint16_t vqChar;

// ---- queries -------------------------------------------------------------
HOST_API vqClassID vqGetClassID(const vqArray* a);
// Class name as the host spells it ("double", "int32", "char", "struct", ...;
// for objects the object's class name, e.g. "timeseries").
HOST_API const char* vqGetClassName(const vqArray* a);
// The class id for a class name; vqUNKNOWN_CLASS when there is none.
HOST_API vqClassID vqClassIDFromClassName(const char* name);
// True for the floating-point and integer classes (ids 6..15) only.
HOST_API bool vqIsNumeric(const vqArray* a);
// True when the array has an imaginary part (even one of zeros).
HOST_API bool vqIsComplex(const vqArray* a);
// Exactly one element, any class.
HOST_API bool vqIsScalar(const vqArray* a);
// No elements.
HOST_API bool vqIsEmpty(const vqArray* a);
HOST_API std::size_t vqGetNumberOfElements(const vqArray* a);
// Bytes per element: 8 double, 4 single, 1 logical, 2 char, n for intN/8;
// pointer size for struct, cell and object arrays.
HOST_API std::size_t vqGetElementSize(const vqArray* a);
HOST_API std::size_t vqGetNumberOfDimensions(const vqArray* a);
// Dimensions, at least two.
HOST_API const std::size_t* vqGetDimensions(const vqArray* a);
HOST_API std::size_t vqGetM(const vqArray* a);
HOST_API std::size_t vqGetN(const vqArray* a);  // product of all dimensions but the first
// First element as a double: numeric classes converted, logical 1.0/0.0, char
// its code; 0.0 for an empty array or a non-numeric class.
HOST_API double vqGetScalar(const vqArray* a);
// First element as a 32-bit integer: 0 for empty, false or zero; otherwise the
// value truncated toward zero and saturated to the int32 range, except that a
// non-zero fraction between -1 and 1 gives -1 or 1 (so the result is 0 only
// for a zero value); NaN gives 0.
HOST_API int32_t vqGetScalarInt(const vqArray* a);
// Subclass name of a class-object array (e.g. "handle"), or null.
HOST_API const char* vqGetSubclass(const vqArray* a);
// Text of a char array, column-major, each 16-bit code truncated to 8 bits;
// "" for an empty array or any array that is not char.
HOST_API std::string vqArrayToStdString(const vqArray* a);

// ---- data ------------------------------------------------------------------
// Real data of a numeric or logical array (element type by class), or null.
HOST_API void* vqGetData(const vqArray* a);
// Imaginary data of a complex numeric array, or null.
HOST_API void* vqGetImagData(const vqArray* a);
// Character data of a char array, or null.
HOST_API vqChar* vqGetChars(const vqArray* a);

// ---- creation --------------------------------------------------------------
HOST_API vqArray* vqCreateDoubleScalar(double v);
HOST_API vqArray* vqCreateLogicalScalar(bool v);
// 8-bit text to a 1xN char row; "" gives a 0x0 char array.
HOST_API vqArray* vqCreateString(const char* text);
// Zero-filled numeric or logical array (0x0 and 1x0 allowed).
HOST_API vqArray* vqCreateNumericMatrix_730(std::size_t m, std::size_t n, vqClassID cls,
                                           vqComplexity complexity);
HOST_API vqArray* vqCreateNumericArray_730(std::size_t ndim, const std::size_t* dims,
                                          vqClassID cls, vqComplexity complexity);
HOST_API vqArray* vqCreateLogicalMatrix_730(std::size_t m, std::size_t n);
// Zero-filled char array.
HOST_API vqArray* vqCreateCharArray_730(std::size_t ndim, const std::size_t* dims);
// Struct array with the given field names, every field empty (null).
HOST_API vqArray* vqCreateStructArray_730(std::size_t ndim, const std::size_t* dims, int nfields,
                                         const char** fieldNames);
HOST_API vqArray* vqCreateStructMatrix_730(std::size_t m, std::size_t n, int nfields,
                                          const char** fieldNames);
HOST_API vqArray* vqCreateCellMatrix_730(std::size_t m, std::size_t n);
// An empty (0x0) array of the same class as a (struct: same fields).
HOST_API vqArray* vqCreateEmptyCopy(const vqArray* a);
// A new 1x1 object of class className (class id 18) with no properties set.
HOST_API vqArray* vqCreateObject(const char* className);
// A new 1x1 class-object array (class id 17) for a handle of the given
// subclass name (null: none). Copies made by vqCreateSharedCopyNotOnArrayList
// refer to the same object.
HOST_API vqArray* vqCreateHandleObject(const char* subclassName);

// ---- structs, cells and objects ------------------------------------------
HOST_API int vqGetNumberOfFields(const vqArray* s);
HOST_API const char* vqGetFieldNameByNumber(const vqArray* s, int fieldNumber);
// Field number of a name, or -1.
HOST_API int vqGetFieldNumber(const vqArray* s, const char* name);
// Borrowed field value at element index, or null (no such field, or unset).
HOST_API vqArray* vqGetField_730(const vqArray* s, std::size_t index, const char* name);
HOST_API vqArray* vqGetFieldByNumber_730(const vqArray* s, std::size_t index, int fieldNumber);
// Sets a field; the struct takes ownership of value (destroying any old value).
HOST_API void vqSetFieldByNumber_730(vqArray* s, std::size_t index, int fieldNumber, vqArray* value);
HOST_API vqArray* vqGetCell_730(const vqArray* c, std::size_t index);
// The cell takes ownership of value.
HOST_API void vqSetCell_730(vqArray* c, std::size_t index, vqArray* value);
// A new copy of an object's property, owned by the caller; null when the
// array is not an object or has no such property.
HOST_API vqArray* vqGetProperty_730(const vqArray* obj, std::size_t index, const char* name);
// The object keeps its own copy of value; the caller keeps value.
HOST_API void vqSetProperty_730(vqArray* obj, std::size_t index, const char* name,
                                const vqArray* value);

// ---- copies and lifetime ----------------------------------------------------
// Deep copy of any array.
HOST_API vqArray* vqDuplicateArray(const vqArray* a);
// A new array sharing a's data; destroying either leaves the other valid.
HOST_API vqArray* vqCreateSharedDataCopy(const vqArray* a);
// A retained shared copy of a class-object array (the same object by
// reference), persistent and not a temporary of the running call.
HOST_API vqArray* vqCreateSharedCopyNotOnArrayList(const vqArray* a);
// Scope 0 makes an array persistent: it outlives the running call.
HOST_API void vqSetArrayScope(vqArray* a, int scope);
// Destroys an array (and what it owns). Null is a no-op.
HOST_API void vqDestroyArray(vqArray* a);
