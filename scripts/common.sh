# Sourced by the other scripts. Leaves the shell in the project's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PURPOSE: installs what is missing of that purpose's packages in packages.txt.
need() {
    local packages package missing=() sudo=()
    packages=$(sed -n "s/^$1 //p" scripts/packages.txt | xargs)
    if ! command -v apt-get >/dev/null; then
        echo "This is not Debian, so nothing is installed. You need the equivalents of: $packages" >&2
        return
    fi

    for package in $packages; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Please have these packages installed: ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]
build() {
    local preset=$1 werror=OFF
    shift
    need build
    [[ -z ${CI:-} ]] || werror=ON
    cmake --preset "$preset" -DIXO_WERROR=$werror --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" ${1:+--target "$@"} >&2
}
