# Shared by run.sh and test.sh: install what is missing, then build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

install_missing() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done < "$ROOT/tools/packages.txt"
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure [folder [cmake options...]]
configure() {
    local folder=${1:-$BUILD}
    shift || true
    cmake -S "$ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build [folder [cmake options...]]: configure and build everything, tests and benchmarks
# too unless the options leave them out; the program folder is <folder>/bin.
build() {
    configure "$@"
    cmake --build "${1:-$BUILD}" -j"$(nproc)"
}

# build_program: configure and build only the program folder of build/ (the program, the
# converter front, the modules and the data files), no tests or benchmarks.
build_program() {
    configure "$BUILD"
    cmake --build "$BUILD" -j"$(nproc)" --target rendolia
}
