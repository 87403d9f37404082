# 32-bit ARM Linux (Debian's armel: ARMv5TE, soft-float ABI) with Debian's cross compilers, run
# under qemu-user. No floating-point unit is assumed: float arithmetic is done in software, and
# long double is binary64 as on armhf.
set(CROSS_TRIPLE arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabi)
