# 32-bit x86 Linux with Debian's cross compiler. Float arithmetic there is done on the x87 with
# excess precision (FLT_EVAL_METHOD 2), which is what this build exercises. Linked statically, the
# programs run on the x86-64 host as they are: no emulator and no 32-bit libraries needed. The
# Debian package's build (-DI686_DYNAMIC=ON) links the C library dynamically, as Debian expects,
# and its programs run under qemu-i386 with the target's libraries.
set(CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)

if(I686_DYNAMIC)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
