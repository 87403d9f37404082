# 32-bit little-endian MIPS Linux (o32 ABI) with Debian's cross compilers, run under qemu-user.
# long double is binary64, there is no __int128, and NaNs take MIPS's legacy encoding (the quiet
# bit set means signalling).
set(CROSS_TRIPLE mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel -L /usr/mipsel-linux-gnu)
