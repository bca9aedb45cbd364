#!/usr/bin/env bash
# Installs the Debian packages the build needs, and those named as arguments
# (run as root).
set -euo pipefail
packages=(cmake g++ make libboost1.81-dev libhdf5-dev hdf5-tools libgtest-dev googletest
          libbenchmark-dev libtsl-ordered-map-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
