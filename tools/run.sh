#!/usr/bin/env bash
# Installs what is missing, builds, and starts Rendolia (an optional file to convert may follow).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
exec "$BUILD/bin/rendolia" "$@"
