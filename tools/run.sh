#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests: tools/test.sh builds
# those), and starts Rendolia (an optional file to convert may follow).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build_program
exec "$BUILD/bin/rendolia" "$@"
