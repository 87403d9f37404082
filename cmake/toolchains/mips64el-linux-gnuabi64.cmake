# 64-bit little-endian MIPS Linux (n64 ABI) with Debian's cross compilers, run under qemu-user.
# long double is IEEE quad, done in software, and NaNs take MIPS's legacy encoding (the quiet bit
# set means signalling).
set(CROSS_TRIPLE mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -L /usr/mips64el-linux-gnuabi64)
