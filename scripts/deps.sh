# Sourced by the other scripts: installs the Debian packages the build needs,
# only when one is missing.
# The fuzz targets (scripts/fuzz) need clang and its libFuzzer runtime besides.
BRIVANE_FUZZ_PACKAGES="clang libclang-rt-14-dev"
BRIVANE_PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libsqlite3-dev libcurl4-openssl-dev libgl-dev sqlite3 poppler-utils python3 python3-pyftpdlib clang-format"

# Extra package names given as arguments are installed with the rest.
brivane_install_deps() {
    local missing=""
    for p in $BRIVANE_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        echo "Installing:$missing"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
    fi
}
