#!/usr/bin/env bash
# Builds the HDF5 C library for 64-bit Windows from Debian's source package
# and installs it (static, no tools, tests, C++ or high-level libraries) into
# PREFIX. Nothing is done when PREFIX already holds a finished build.
#
# Usage: hdf5.sh WORK_FOLDER PREFIX TOOLCHAIN_FILE
# Wine must be usable (WINEPREFIX set up): HDF5 runs programs it has just
# built, at configure and at build time.
set -euo pipefail
work=$1
prefix=$2
toolchain=$3
stamp="$prefix/.complete"
if [ -f "$stamp" ]; then
  exit 0
fi

rm -rf "$work" "$prefix"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A private apt state that lists the source entries matching this machine's
# own binary entries; the machine's apt configuration stays untouched.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial"
: >"$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/parts/$(basename "$sources")"
done
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
             -o "Dir::Etc::sourceparts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "APT::Sandbox::User=root")
# A source entry that some third-party archive does not carry only costs a
# warning; a missing hdf5 source fails below.
apt-get "${apt_options[@]}" -qq update || echo "hdf5.sh: some source indexes could not be fetched" >&2
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only hdf5)
dsc=$(ls "$work"/hdf5_*.dsc | head -n 1)
# apt has checked the files against the archive's signed index; the check of
# the .dsc's own signature needs the maintainers' keys, and only warns.
dpkg-source -x "$dsc" "$work/src" >"$work/extract.log" 2>&1 || { cat "$work/extract.log" >&2; exit 1; }

# HDF5's configure-time test programs write their answers into the current
# folder, so CMake runs from inside the build folder.
mkdir -p "$work/build"
cd "$work/build"
cmake "$work/src" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF \
  -DONLY_SHARED_LIBS=OFF \
  -DBUILD_TESTING=OFF \
  -DHDF5_BUILD_TOOLS=OFF \
  -DHDF5_BUILD_EXAMPLES=OFF \
  -DHDF5_BUILD_UTILS=OFF \
  -DHDF5_BUILD_CPP_LIB=OFF \
  -DHDF5_BUILD_HL_LIB=OFF \
  -DHDF5_BUILD_FORTRAN=OFF \
  -DHDF5_BUILD_JAVA=OFF \
  -DHDF5_ENABLE_Z_LIB_SUPPORT=OFF \
  -DHDF5_ENABLE_SZIP_SUPPORT=OFF \
  -DHDF5_ENABLE_THREADSAFE=OFF \
  -DH5_HAVE_UNISTD_H=0 \
  -DCMAKE_EXE_LINKER_FLAGS=-lshlwapi \
  -DCMAKE_SHARED_LINKER_FLAGS=-lshlwapi >"$work/configure.log" 2>&1 ||
  { tail -n 50 "$work/configure.log" >&2; exit 1; }
cmake --build . -j "$(nproc)" >"$work/build.log" 2>&1 || { tail -n 50 "$work/build.log" >&2; exit 1; }
cmake --install . >/dev/null
touch "$stamp"
# The sources and the object files are not needed again.
rm -rf "$work"
