# 32-bit ARM Linux (ARMv7, hard-float ABI) with Debian's cross compilers, run under qemu-user.
# long double is binary64 and there is no __int128 here: the 64x64-bit products take the portable
# path, and a 32-bit size_t and long show any lengths or counts that assume 64 bits.
set(CROSS_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
