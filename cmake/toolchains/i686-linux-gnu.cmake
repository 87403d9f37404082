# 32-bit x86 Linux with Debian's cross compiler. Float arithmetic there is done on the x87 with
# excess precision (FLT_EVAL_METHOD 2), which is what this build exercises. Linked statically, the
# programs run on the x86-64 host as they are: no emulator and no 32-bit libraries needed.
set(CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
