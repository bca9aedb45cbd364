// Windows: putting a test program's own function in front of one a DLL
// provides. On Linux the program's own definition of a function already
// comes before a shared library's, for the program and for the libraries it
// loads; on Windows every module (the program, each DLL) calls the functions
// of other DLLs through its own import table, which this rewrites.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace zebtest {

// Points the entry of module's import table for the function imported under
// name (its decorated name) at replacement. Returns the function the entry
// held, or null when module does not import name.
inline void* redirectImport(HMODULE module, const char* name, const void* replacement) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* dll =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name != 0; ++dll) {
    const IMAGE_THUNK_DATA* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    IMAGE_THUNK_DATA* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entry) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME* imported =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(imported->Name), name) != 0) continue;
      void* held = reinterpret_cast<void*>(entry->u1.Function);
      DWORD protection;
      VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &protection);
      entry->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, protection, &protection);
      return held;
    }
  }
  return nullptr;
}

}  // namespace zebtest
#endif
