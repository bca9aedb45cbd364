// The host data-file API (libvqd) on HDF5. A variable is one group holding
// one dataset per field, in field order (link creation order is tracked);
// each dataset keeps the host class as the attribute "VQ_CLASS", and its
// dataspace is the host's shape (element (i,j,...) of the host array is
// element [i][j]... of the dataset), so any HDF5 reader sees the host's shape.
#include "host/vqd.h"

#include <hdf5.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/testing.h"
#include "internal.h"
#include "platform.h"

// Handle that vqdOpen returns and vqdClose frees. file holds the HDF5 file id, and readOnly is set
// only for mode "r", where it makes vqdPutVariable refuse to write.
struct vqdFile {
  hid_t file = -1;
  bool readOnly = false;
};

namespace {

// Name of the class attribute on both levels: a variable's group carries kStructClass, and each
// field dataset carries the host class name, which readField turns back into a class with
// vqClassIDFromClassName.
const char* const kClassAttr = "VQ_CLASS";
const char* const kStructClass = "struct";

// Turns off HDF5's automatic printing of its error stack once per process, so failures show only
// through the return codes checked below. vqdOpen calls it before its first HDF5 call.
void quietHdf5() {
  static bool done = false;
  if (!done) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    done = true;
  }
}

// Closes an HDF5 identifier when it goes out of scope.
class Handle {
 public:
  // Matches H5Fclose, H5Dclose, H5Tclose and the others. A negative id marks a failed HDF5 call,
  // so the destructor skips it, and copying is deleted so each id is closed exactly once.
  typedef herr_t (*Closer)(hid_t);
  Handle(hid_t id, Closer closer) : id_(id), closer_(closer) {}
  ~Handle() {
    if (id_ >= 0) closer_(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

 private:
  hid_t id_;
  Closer closer_;
};

// The file type and memory type of a data class; -1 for other classes.
hid_t fileTypeOf(vqClassID cls) {
  switch (cls) {
    case vqDOUBLE_CLASS: return H5T_IEEE_F64LE;
    case vqSINGLE_CLASS: return H5T_IEEE_F32LE;
    case vqINT8_CLASS: return H5T_STD_I8LE;
    case vqUINT8_CLASS: return H5T_STD_U8LE;
    case vqINT16_CLASS: return H5T_STD_I16LE;
    case vqUINT16_CLASS: return H5T_STD_U16LE;
    case vqINT32_CLASS: return H5T_STD_I32LE;
    case vqUINT32_CLASS: return H5T_STD_U32LE;
    case vqINT64_CLASS: return H5T_STD_I64LE;
    case vqUINT64_CLASS: return H5T_STD_U64LE;
    case vqLOGICAL_CLASS: return H5T_STD_U8LE;
    case vqCHAR_CLASS: return H5T_STD_U16LE;
    default: return -1;
  }
}

hid_t memTypeOf(vqClassID cls) {
  switch (cls) {
    case vqDOUBLE_CLASS: return H5T_NATIVE_DOUBLE;
    case vqSINGLE_CLASS: return H5T_NATIVE_FLOAT;
    case vqINT8_CLASS: return H5T_NATIVE_INT8;
    case vqUINT8_CLASS: return H5T_NATIVE_UINT8;
    case vqINT16_CLASS: return H5T_NATIVE_INT16;
    case vqUINT16_CLASS: return H5T_NATIVE_UINT16;
    case vqINT32_CLASS: return H5T_NATIVE_INT32;
    case vqUINT32_CLASS: return H5T_NATIVE_UINT32;
    case vqINT64_CLASS: return H5T_NATIVE_INT64;
    case vqUINT64_CLASS: return H5T_NATIVE_UINT64;
    case vqLOGICAL_CLASS: return H5T_NATIVE_UINT8;
    case vqCHAR_CLASS: return H5T_NATIVE_UINT16;
    default: return -1;
  }
}

// {real, imag} pair of base, for complex data.
hid_t complexType(hid_t base, std::size_t elemSize) {
  // Compound record of 2 * elemSize bytes, real at offset 0 and imag at elemSize. For double that
  // is a 16-byte record with imag at byte 8. The caller owns and closes the returned type.
  hid_t t = H5Tcreate(H5T_COMPOUND, 2 * elemSize);
  if (t < 0) return t;
  H5Tinsert(t, "real", 0, base);
  H5Tinsert(t, "imag", elemSize, base);
  return t;
}

// Writes a fixed-length, scalar string attribute whose size is the value's length with no
// terminator. An empty value is stored as a single NUL of size 1. H5Acreate2 is given a fresh
// object here, so the name is not yet taken.
bool writeStringAttr(hid_t obj, const char* name, const std::string& value) {
  Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  if (!type.ok() || H5Tset_size(type.get(), value.empty() ? 1 : value.size()) < 0) return false;
  Handle space(H5Screate(H5S_SCALAR), H5Sclose);
  Handle attr(H5Acreate2(obj, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  if (!attr.ok()) return false;
  std::string buffer = value.empty() ? std::string(1, '\0') : value;
  return H5Awrite(attr.get(), type.get(), buffer.data()) >= 0;
}

// Accepts only fixed-length string attributes; a variable-length string gives false. The zeroed
// buffer of size + 1 always ends in NUL, and building the string stops at the first NUL, so the
// one-NUL empty value reads back as "".
bool readStringAttr(hid_t obj, const char* name, std::string* value) {
  if (H5Aexists(obj, name) <= 0) return false;
  Handle attr(H5Aopen(obj, name, H5P_DEFAULT), H5Aclose);
  if (!attr.ok()) return false;
  Handle type(H5Aget_type(attr.get()), H5Tclose);
  if (!type.ok() || H5Tget_class(type.get()) != H5T_STRING || H5Tis_variable_str(type.get()) > 0) {
    return false;
  }
  const std::size_t size = H5Tget_size(type.get());
  std::vector<char> buffer(size + 1, '\0');
  if (H5Aread(attr.get(), type.get(), buffer.data()) < 0) return false;
  *value = std::string(buffer.data());
  return true;
}

// For each element in the host's column-major order, its position in the
// row-major order of a dataset with the same dimensions.
std::vector<std::size_t> rowMajorOrder(const std::vector<uint64_t>& dims) {
  std::size_t count = 1;
  for (uint64_t d : dims) count *= static_cast<std::size_t>(d);
  std::vector<std::size_t> order(count);
  const std::size_t n = dims.size();
  std::vector<std::size_t> stride(n, 1);  // row-major stride of each dimension
  for (std::size_t k = n - 1; k > 0; --k) stride[k - 1] = stride[k] * static_cast<std::size_t>(dims[k]);
  std::vector<std::size_t> index(n, 0);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    order[i] = at;
    // Steps the index like an odometer, first dimension fastest. When dimension k wraps, stride[k]
    // * dims[k] is taken back off at before moving on to dimension k + 1.
    for (std::size_t k = 0; k < n; ++k) {  // next column-major index
      at += stride[k];
      if (++index[k] < dims[k]) break;
      at -= stride[k] * index[k];
      index[k] = 0;
    }
  }
  return order;
}

// Checked for every field before vqdPutVariable touches the file, so a class without a file type
// (a struct or cell field, for example) fails the whole put with nothing written.
bool isWritableField(const vqArray* f) {
  if (f == nullptr) return true;  // an unset field is written as []
  const vqClassID c = vqGetClassID(f);
  return fileTypeOf(c) >= 0;
}

// Writes one field as a dataset named name in group.
bool writeField(hid_t group, const char* name, const vqArray* f) {
  // An unset field is stored as a 0x0 double dataset with a "double" class attribute, so it reads
  // back as an empty double array.
  const vqClassID cls = f != nullptr ? vqGetClassID(f) : vqDOUBLE_CLASS;
  std::vector<uint64_t> dims;
  if (f != nullptr) {
    const std::size_t nd = vqGetNumberOfDimensions(f);
    const std::size_t* d = vqGetDimensions(f);
    dims.assign(d, d + nd);
  } else {
    dims = {0, 0};
  }
  std::size_t count = 1;
  for (uint64_t d : dims) count *= static_cast<std::size_t>(d);
  const bool complex = f != nullptr && vqIsComplex(f);

  std::vector<hsize_t> spaceDims(dims.begin(), dims.end());
  Handle space(H5Screate_simple(static_cast<int>(spaceDims.size()), spaceDims.data(), nullptr),
               H5Sclose);
  if (!space.ok()) return false;
  // Size of one host element. It is also the byte offset of the imaginary part in the memory
  // compound; HDF5 converts between the memory and file compound layouts on write.
  const std::size_t elem = H5Tget_size(memTypeOf(cls));
  Handle fileType(complex ? complexType(fileTypeOf(cls), H5Tget_size(fileTypeOf(cls)))
                          : H5Tcopy(fileTypeOf(cls)),
                  H5Tclose);
  Handle memType(complex ? complexType(memTypeOf(cls), elem) : H5Tcopy(memTypeOf(cls)), H5Tclose);
  if (!fileType.ok() || !memType.ok()) return false;
  Handle set(H5Dcreate2(group, name, fileType.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT,
                        H5P_DEFAULT),
             H5Dclose);
  if (!set.ok()) return false;
  const std::string className = f != nullptr ? vqGetClassName(f) : "double";
  // The class attribute is written before the empty-data return, so an empty dataset still records
  // its class.
  if (!writeStringAttr(set.get(), kClassAttr, className)) {
    return false;
  }
  if (count == 0) return true;
  const void* data = cls == vqCHAR_CLASS ? static_cast<const void*>(vqGetChars(f)) : vqGetData(f);
  if (data == nullptr) return false;
  const unsigned char* re = static_cast<const unsigned char*>(data);
  const unsigned char* im = complex ? static_cast<const unsigned char*>(vqGetImagData(f)) : nullptr;
  if (complex && im == nullptr) return false;
  // With at most one dimension above 1, column-major and row-major orders
  // agree: the host's data is written as it stands.
  std::size_t longDims = 0;
  for (uint64_t d : dims) longDims += d > 1 ? 1 : 0;
  // Row vectors, column vectors, scalars and arrays such as 1x1x5 take this path without
  // reordering.
  if (!complex && longDims <= 1) {
    return H5Dwrite(set.get(), memType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
  }
  // Otherwise each element goes to its row-major slot, with real and imaginary parts interleaved
  // into one record. For a complex double 2x2, host element 1, which is (1,0), lands in slot
  // order[1] = 2, that is bytes 32 to 47 of rows.
  const std::size_t width = complex ? 2 * elem : elem;
  std::vector<unsigned char> rows(width * count);
  const std::vector<std::size_t> order = rowMajorOrder(dims);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(&rows[width * order[i]], re + elem * i, elem);
    if (complex) std::memcpy(&rows[width * order[i] + elem], im + elem * i, elem);
  }
  return H5Dwrite(set.get(), memType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, rows.data()) >= 0;
}

// Reads dataset set into a (class cls, dims, count elements); false when the
// read fails.
bool fillField(hid_t set, vqClassID cls, bool complex, const std::vector<std::size_t>& dims,
               std::size_t count, vqArray* a) {
  const std::size_t elem = H5Tget_size(memTypeOf(cls));
  void* data = cls == vqCHAR_CLASS ? static_cast<void*>(vqGetChars(a)) : vqGetData(a);
  Handle memType(complex ? complexType(memTypeOf(cls), elem) : H5Tcopy(memTypeOf(cls)), H5Tclose);
  // With at most one dimension above 1, column-major and row-major orders
  // agree: the data is read straight into the new array.
  std::size_t longDims = 0;
  for (std::size_t d : dims) longDims += d > 1 ? 1 : 0;
  if (!complex && longDims <= 1) {
    return memType.ok() && H5Dread(set, memType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
  }
  const std::size_t width = complex ? 2 * elem : elem;
  std::vector<unsigned char> rows(width * count);
  bool ok = memType.ok() &&
            H5Dread(set, memType.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, rows.data()) >= 0;
  unsigned char* re = static_cast<unsigned char*>(data);
  unsigned char* im = complex ? static_cast<unsigned char*>(vqGetImagData(a)) : nullptr;
  const std::vector<std::size_t> order = rowMajorOrder(std::vector<uint64_t>(dims.begin(), dims.end()));
  for (std::size_t i = 0; ok && i < count; ++i) {
    std::memcpy(re + elem * i, &rows[width * order[i]], elem);
    if (complex) std::memcpy(im + elem * i, &rows[width * order[i] + elem], elem);
  }
  return ok;
}

// Reads one dataset back as a new array, or null.
vqArray* readField(hid_t group, const char* name) {
  // Rebuilds one field. The class comes from the attribute, complexity from whether the file type
  // is compound, and the shape from the dataspace.
  Handle set(H5Dopen2(group, name, H5P_DEFAULT), H5Dclose);
  if (!set.ok()) return nullptr;
  std::string className;
  if (!readStringAttr(set.get(), kClassAttr, &className)) return nullptr;
  const vqClassID cls = vqClassIDFromClassName(className.c_str());
  if (memTypeOf(cls) < 0) return nullptr;
  Handle fileType(H5Dget_type(set.get()), H5Tclose);
  const bool complex = H5Tget_class(fileType.get()) == H5T_COMPOUND;
  Handle space(H5Dget_space(set.get()), H5Sclose);
  const int rank = space.ok() ? H5Sget_simple_extent_ndims(space.get()) : -1;
  // Only ranks from 2 to 64 are accepted, so a scalar or 1-D dataset from another writer gives
  // null.
  if (rank < 2 || rank > 64) return nullptr;
  std::vector<hsize_t> spaceDims(static_cast<std::size_t>(rank));
  H5Sget_simple_extent_dims(space.get(), spaceDims.data(), nullptr);
  std::vector<std::size_t> dims(spaceDims.begin(), spaceDims.end());
  std::size_t count = 1;
  for (std::size_t d : dims) count *= d;
  vqArray* a = nullptr;
  if (cls == vqCHAR_CLASS) {
    a = vqCreateCharArray_730(dims.size(), dims.data());
  } else {
    a = vqCreateNumericArray_730(dims.size(), dims.data(), cls, complex ? vqCOMPLEX : vqREAL);
  }
  // An empty array needs no read and is returned as created.
  if (a == nullptr || count == 0) return a;
  try {
    // An exception from fillField, such as a failed allocation of its buffer, destroys a before
    // propagating, just as a false return destroys it before returning null.
    if (fillField(set.get(), cls, complex, dims, count, a)) return a;
  } catch (...) {
    vqDestroyArray(a);
    throw;
  }
  vqDestroyArray(a);
  return nullptr;
}

// Rejects null, empty, any name with '/' (which HDF5 would take as a path through groups) and "."
// (the root group itself).
bool validName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strchr(name, '/') != nullptr) return false;
  return std::strcmp(name, ".") != 0;
}

hid_t newGroupProperties() {
  hid_t gcpl = H5Pcreate(H5P_GROUP_CREATE);
  // Tracking and indexing creation order lets H5Literate in vqdGetVariable list the fields in the
  // order writeField created them. The caller closes the returned list.
  if (gcpl >= 0) H5Pset_link_creation_order(gcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
  return gcpl;
}

// The link names of a group, in order; what the iteration threw, kept to be
// thrown again once HDF5 is left: an exception must not unwind its frames.
struct NameList {
  std::vector<std::string> names;
  std::exception_ptr error;
};

// Callback for H5Literate. Exceptions must not cross HDF5's C frames, so a failed append is stored
// in the list and a negative return stops the iteration; vqdGetVariable rethrows it afterwards.
herr_t collectName(hid_t, const char* name, const H5L_info_t*, void* data) {
  NameList* list = static_cast<NameList*>(data);
  try {
    list->names.emplace_back(name);
  } catch (...) {
    list->error = std::current_exception();
    return -1;  // stops the iteration
  }
  return 0;
}

}  // namespace

// Mode "w7.3" creates or truncates the file, "u" opens an existing one read-write and "r"
// read-only; any other mode gives null. The result belongs to the caller until vqdClose.
vqdFile* vqdOpen(const char* path, const char* mode) {
  quietHdf5();
  if (path == nullptr || mode == nullptr || path[0] == '\0') return nullptr;
  const std::string m(mode);
  Handle fapl(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  if (!fapl.ok() || H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) < 0) {
    return nullptr;
  }
  hid_t file = -1;
  bool readOnly = false;
  if (m == "w7.3") {
    Handle fcpl(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    if (!fcpl.ok()) return nullptr;
    // Creation order is tracked on the root group too.
    H5Pset_link_creation_order(fcpl.get(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    file = H5Fcreate(path, H5F_ACC_TRUNC, fcpl.get(), fapl.get());
  } else if (m == "u" || m == "r") {
    if (!hostsim::platform::isRegularFile(path)) return nullptr;  // never creates
    readOnly = m == "r";
    file = H5Fopen(path, readOnly ? H5F_ACC_RDONLY : H5F_ACC_RDWR, fapl.get());
  } else {
    return nullptr;
  }
  if (file < 0) return nullptr;
  vqdFile* f = new vqdFile;
  f->file = file;
  f->readOnly = readOnly;
  return f;
}

// Returns 0 on success and 1 on failure. Only a 1x1 struct is stored: one group of field datasets,
// with "struct" as its class attribute.
int vqdPutVariable(vqdFile* file, const char* name, const vqArray* value) {
  if (file == nullptr || value == nullptr) return 1;
  if (!hostsim::isLiveArray(value)) {
    hostsim::detail::fail("vqdPutVariable: array %p is not a live host array",
                          static_cast<const void*>(value));
  }
  if (file->readOnly || !validName(name)) return 1;
  if (vqGetClassID(value) != vqSTRUCT_CLASS || vqGetNumberOfElements(value) != 1) return 1;
  const int nfields = vqGetNumberOfFields(value);
  for (int i = 0; i < nfields; ++i) {
    if (!isWritableField(vqGetFieldByNumber_730(value, 0, i))) return 1;
  }
  // Written under a scratch name first, so that a failed write leaves any
  // earlier variable of that name as it was.
  const std::string scratch = std::string(".vqd-writing-") + name;
  // Clears a scratch group left by an earlier failed write; otherwise H5Gcreate2 would fail on the
  // existing name.
  if (H5Lexists(file->file, scratch.c_str(), H5P_DEFAULT) > 0) {
    H5Ldelete(file->file, scratch.c_str(), H5P_DEFAULT);
  }
  bool ok = false;
  {
    // The group and property-list handles are closed at the end of this block, before the group is
    // renamed below.
    Handle gcpl(newGroupProperties(), H5Pclose);
    Handle group(H5Gcreate2(file->file, scratch.c_str(), H5P_DEFAULT, gcpl.get(), H5P_DEFAULT),
                 H5Gclose);
    ok = group.ok() && writeStringAttr(group.get(), kClassAttr, kStructClass);
    for (int i = 0; ok && i < nfields; ++i) {
      ok = writeField(group.get(), vqGetFieldNameByNumber(value, i),
                      vqGetFieldByNumber_730(value, 0, i));
    }
  }
  // The earlier variable is deleted only after the new one is fully written, and H5Lmove then
  // gives the scratch group the real name.
  if (ok && H5Lexists(file->file, name, H5P_DEFAULT) > 0) {
    ok = H5Ldelete(file->file, name, H5P_DEFAULT) >= 0;
  }
  if (ok) {
    ok = H5Lmove(file->file, scratch.c_str(), file->file, name, H5P_DEFAULT, H5P_DEFAULT) >= 0;
  }
  if (!ok) {
    if (H5Lexists(file->file, scratch.c_str(), H5P_DEFAULT) > 0) {
      H5Ldelete(file->file, scratch.c_str(), H5P_DEFAULT);
    }
    return 1;
  }
  return 0;
}

// Returns a new 1x1 struct with one field per dataset in creation order, or null when the name is
// missing, is not a group or lacks the "struct" class attribute.
vqArray* vqdGetVariable(vqdFile* file, const char* name) {
  if (file == nullptr || !validName(name)) return nullptr;
  if (H5Lexists(file->file, name, H5P_DEFAULT) <= 0) return nullptr;
  H5O_info_t info;
  if (H5Oget_info_by_name(file->file, name, &info, H5P_DEFAULT) < 0 || info.type != H5O_TYPE_GROUP) {
    return nullptr;
  }
  Handle group(H5Gopen2(file->file, name, H5P_DEFAULT), H5Gclose);
  std::string className;
  if (!group.ok() || !readStringAttr(group.get(), kClassAttr, &className) ||
      className != kStructClass) {
    return nullptr;
  }
  NameList list;
  hsize_t at = 0;
  const herr_t iterated =
      H5Literate(group.get(), H5_INDEX_CRT_ORDER, H5_ITER_INC, &at, collectName, &list);
  // A stored exception is rethrown first, since it also made H5Literate return a negative value.
  if (list.error) std::rethrow_exception(list.error);
  if (iterated < 0) return nullptr;
  const std::vector<std::string>& fields = list.names;
  std::vector<const char*> names;
  for (const std::string& f : fields) names.push_back(f.c_str());
  // Should a field not be read (out of memory, a broken dataset), the
  // variable is given up whole, the running call's temporaries as they were.
  const hostsim::detail::TempMark mark = hostsim::detail::tempMark();
  vqArray* s = vqCreateStructMatrix_730(1, 1, static_cast<int>(names.size()),
                                        names.empty() ? nullptr : names.data());
  if (s == nullptr) return nullptr;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    vqArray* f = nullptr;
    try {
      f = readField(group.get(), fields[i].c_str());
    } catch (...) {
      hostsim::detail::discardArray(s, mark);
      throw;
    }
    if (f == nullptr) {
      hostsim::detail::discardArray(s, mark);
      return nullptr;
    }
    // Each field is stored in the struct as it is read, so a later failure is cleaned up through
    // discardArray on the struct.
    vqSetFieldByNumber_730(s, 0, static_cast<int>(i), f);
  }
  return s;
}

// Returns 1 for null or a failed H5Fclose, else 0. The handle is freed either way and must not be
// used again.
int vqdClose(vqdFile* file) {
  if (file == nullptr) return 1;
  const herr_t r = H5Fclose(file->file);
  delete file;
  return r < 0 ? 1 : 0;
}
