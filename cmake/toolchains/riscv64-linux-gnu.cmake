# 64-bit RISC-V Linux with Debian's cross compilers, run under qemu-user. long double is IEEE quad,
# done in software, and a NaN result of float arithmetic is always the canonical quiet NaN.
set(CROSS_TRIPLE riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

# -L points the emulator at the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)
