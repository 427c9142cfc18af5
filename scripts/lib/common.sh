# Shared by the scripts: the project root, installing missing Debian packages, and building.

CRATEMAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What building and testing needs; the demo adds its display packages. The tests that look at
# painted captions draw with the default font, so its package is named rather than left to
# whichever font Debian's fontconfig happens to pull in. zlib's headers are for reading the
# control part of a package file (Qt Core is built on the same library).
CRATEMAN_BUILD_PACKAGES=(cmake g++ ninja-build qt6-base-dev zlib1g-dev dbus-daemon binutils tar
    gzip coreutils fonts-dejavu-core)

# What the benchmark adds: an X server to show the windows on, the X test extension's headers
# through which it types and taps from outside, and the accessibility bus that a screen reader
# uses, for the figures with accessibility on.
CRATEMAN_BENCH_PACKAGES=(xvfb xauth libxcb1-dev libxcb-xtest0-dev at-spi2-core)

# What the device build adds: the cross compilers for the device's architecture, the
# user-mode emulator that runs its tests and the archive, file to check what was built, and
# dbus-monitor to hear the archive's program on the bus.
CRATEMAN_DEVICE_ARCH=armel
CRATEMAN_DEVICE_PACKAGES=(crossbuild-essential-armel qemu-user-static file dbus-bin)

# Runs a command as root, through sudo when not root already.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_architecture ARCH: lets dpkg install packages of a foreign architecture. The package
# lists are read again by ensure_packages before it installs.
ensure_architecture() {
    [ "$1" = "$(dpkg --print-architecture)" ] && return 0
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    echo "Adding the package architecture $1"
    as_root dpkg --add-architecture "$1"
}

# Installs those of the given Debian packages that are missing, as root or through sudo.
# NAME:ARCH names a package of a foreign architecture.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_tree DIR [cmake options...]: configures (once) the project's build tree in DIR.
configure_tree() {
    local dir=$1
    shift
    cmake -S "$CRATEMAN_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# build_tree DIR [cmake options...]: configures (once) and builds the project in DIR.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" -j "$(nproc)"
}

# build_targets DIR TARGET...: builds only the named targets (and what they need) in a
# configured tree.
build_targets() {
    local dir=$1
    shift
    cmake --build "$dir" -j "$(nproc)" --target "$@"
}
