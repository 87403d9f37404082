# 64-bit little-endian POWER Linux with Debian's cross compilers, run under qemu-user. long double
# is IBM double-double (a pair of binary64 values, 106 bits), which no x87 comparison may take for
# the extended format.
set(CROSS_TRIPLE powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /usr/powerpc64le-linux-gnu)
