#!/bin/sh
# Starts Crateman on the device with the run-time it brings along: the program, its loader,
# the C library, Qt and every library they need, and Qt's platform plugins, all in
# ../../lib/crateman from here (/usr/local/Slatebase/lib/crateman). The device's own
# libraries are older than the ones the program is built against (its Qt is Qt 4), so none
# of them is used:
# - the program is started by the bundled loader, told to look in the bundled directory
#   only, and not in the device's cache of library paths. Options to the loader are not
#   variables of the environment, so the programs that Crateman starts (the package tool,
#   the bootstrap script and what they run) load the device's libraries as before;
# - Qt finds its plugins and fontconfig its configuration and font in the same directory,
#   through the variables below (which those programs inherit; none of them is a Qt or
#   fontconfig program).
# The platform is the frame buffer unless QT_QPA_PLATFORM names another; a -platform option
# among the arguments wins over both.

# Found from where the launcher lies, so that an archive unpacked elsewhere (as the build's
# own check does) runs as well; a launcher reached through a link of another name falls back
# to the device's path.
lib=$(cd "$(dirname "$0")/../../lib/crateman" 2>/dev/null && pwd)
[ -x "$lib/ld-linux.so.3" ] || lib=/usr/local/Slatebase/lib/crateman

QT_PLUGIN_PATH=$lib/plugins
QT_QPA_PLATFORM_PLUGIN_PATH=$lib/plugins/platforms
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-linuxfb}
FONTCONFIG_FILE=$lib/fonts/fonts.conf
export QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM FONTCONFIG_FILE

exec "$lib/ld-linux.so.3" --inhibit-cache --library-path "$lib" --argv0 "$0" \
    "$lib/crateman-bin" "$@"
