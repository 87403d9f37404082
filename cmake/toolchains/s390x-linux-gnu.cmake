# IBM Z Linux with Debian's cross compilers, run under qemu-user. Big-endian, and long double is
# IEEE quad: it shows any dependence on byte order or on the x87 format.
set(CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
