#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/. Its path is the
# one line on standard output, everything else goes to standard error, so that
#   deb=$(tools/package.sh) && sudo apt install "$deb"
# installs the package just made.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exec 3>&1 >&2
install_missing
build
made=
while IFS= read -r line; do
    echo "$line"
    [[ "$line" =~ ^CPack:\ -\ package:\ (.+)\ generated\.$ ]] && made=${BASH_REMATCH[1]}
done < <(cpack --config "$BUILD/CPackConfig.cmake" -B "$BUILD")
rm -rf "$BUILD/_CPack_Packages"
if [[ ! -f "$made" ]]; then
    echo "cpack made no package"
    exit 1
fi
echo "$made" >&3
