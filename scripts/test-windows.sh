#!/usr/bin/env bash
# Builds the module, the stand-in host and the test programs for 64-bit
# Windows with mingw-w64 and runs the whole test suite under Wine, every test
# case in its own Wine process (installs what is needed; run as root).
#
# HDF5 and GoogleTest for Windows are built once from Debian's sources and
# kept in build/windows/deps; delete that folder to build them again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The Linux packages, the mingw-w64 cross compiler, Wine, and dpkg-source.
bash scripts/deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  binutils-mingw-w64-x86-64 wine wine64 dpkg-dev

build="$root/build/windows"
deps="$build/deps"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc)
mkdir -p "$deps"

# Wine: a prefix of its own in the build folder, no display, no messages, and
# no offer to install its .NET or browser components.
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver -k >/dev/null 2>&1 || true  # a server left behind by an interrupted run
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
fi
wineserver -w
# One wine server for the whole run, stopped on the way out. Wine's own
# background processes start here, away from any pipe: started by a program
# whose output is read (test discovery, ctest), they would hold its pipe open.
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

# HDF5, static, from Debian's source package.
bash scripts/windows/hdf5.sh "$deps/hdf5-work" "$deps/hdf5" "$toolchain"

# GoogleTest from the sources Debian's googletest package installs.
if [ ! -f "$deps/gtest/.complete" ]; then
  rm -rf "$deps/gtest-build" "$deps/gtest"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/gtest" -DBUILD_GMOCK=OFF \
    -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$deps/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$deps/gtest-build" >/dev/null
  rm -rf "$deps/gtest-build"
  touch "$deps/gtest/.complete"
fi

# Boost is headers only; a folder holding just them, so that the build
# machine's own C headers stay out of the Windows build.
mkdir -p "$deps/boost"
ln -sfn /usr/include/boost "$deps/boost/boost"

cmake -S . -B "$build/zeb" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEB_WERROR=ON -DZEB_BENCHMARKS=OFF \
  -DBoost_INCLUDE_DIR="$deps/boost" -DBoost_NO_BOOST_CMAKE=ON \
  -DHDF5_DIR="$deps/hdf5/share/cmake" -DHDF5_USE_STATIC_LIBRARIES=ON \
  -DGTest_DIR="$deps/gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build/zeb" -j "$jobs"
ctest --test-dir "$build/zeb" -j "$jobs" --output-on-failure
