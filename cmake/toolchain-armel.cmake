# Cross build for the device: ARMv5TE Linux, Debian's armel.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake -DCRATEMAN_DEVICE_ROOT=DIR ...
#
# The compilers are Debian's cross compilers (crossbuild-essential-armel), which bring the C
# and C++ runtimes of their own. DIR holds the device's Qt and the libraries it needs,
# unpacked from armel packages (scripts/device lays it out), so that nothing of the device's
# architecture is installed on the build machine. Qt's build tools (moc, rcc) are the
# native ones; host and device Qt are the same 6.4.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
# GCC notes on every passed iterator that its ARM argument passing changed in GCC 7.1; it
# matters only when linking with code built by an older GCC, which nothing here is.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

if(NOT CRATEMAN_DEVICE_ROOT)
    set(CRATEMAN_DEVICE_ROOT "$ENV{CRATEMAN_DEVICE_ROOT}")
endif()
if(NOT IS_DIRECTORY "${CRATEMAN_DEVICE_ROOT}/usr/lib/arm-linux-gnueabi/cmake/Qt6")
    message(FATAL_ERROR "CRATEMAN_DEVICE_ROOT must name a tree holding the armel Qt 6 "
                        "(usr/lib/arm-linux-gnueabi/cmake/Qt6); scripts/device lays one out")
endif()
# try_compile() projects read this file again and need the tree as well.
set(ENV{CRATEMAN_DEVICE_ROOT} "${CRATEMAN_DEVICE_ROOT}")

# Libraries, headers and CMake packages come from the device tree; programs from the host.
set(CMAKE_FIND_ROOT_PATH "${CRATEMAN_DEVICE_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's libraries need others (ICU, zlib, ...) that the linker finds only when told where.
foreach(dir usr/lib/arm-linux-gnueabi lib/arm-linux-gnueabi)
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${CRATEMAN_DEVICE_ROOT}/${dir}")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${CRATEMAN_DEVICE_ROOT}/${dir}")
endforeach()

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# What the emulator that runs the tests is started with; the device tree is its root for
# the dynamic loader, the libraries and Qt's plugins.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -L "${CRATEMAN_DEVICE_ROOT}")

set(CRATEMAN_PACKAGE_ARCH armel CACHE STRING "Architecture in the archive name")
