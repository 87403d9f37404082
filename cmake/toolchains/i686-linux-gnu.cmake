# 32-bit x86 Linux with Debian's cross compiler. Float arithmetic there is done on the x87 with
# excess precision (FLT_EVAL_METHOD 2), which is what this build exercises. Linked statically, the
# programs run on the x86-64 host as they are: no emulator and no 32-bit libraries needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers, libraries and packages of the target only; programs (build tools) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
