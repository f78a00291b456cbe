#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build-package/, a tree of
# its own configured without the tests and benchmarks, which the package has no use for. Its
# path is the one line on standard output, everything else goes to standard error, so that
#   deb=$(tools/package.sh) && sudo apt install "$deb"
# installs the package just made.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exec 3>&1 >&2
install_missing
tree="$ROOT/build-package"
build "$tree" -DBUILD_TESTING=OFF -DRENDOLIA_BENCHMARKS=OFF
made=
while IFS= read -r line; do
    echo "$line"
    [[ "$line" =~ ^CPack:\ -\ package:\ (.+)\ generated\.$ ]] && made=${BASH_REMATCH[1]}
done < <(cpack --config "$tree/CPackConfig.cmake" -B "$tree")
rm -rf "$tree/_CPack_Packages"
if [[ ! -f "$made" ]]; then
    echo "cpack made no package"
    exit 1
fi
echo "$made" >&3
