#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/rendolia_<version>_<arch>.deb.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
cpack --config "$BUILD/CPackConfig.cmake" -B "$BUILD"
rm -rf "$BUILD/_CPack_Packages"
