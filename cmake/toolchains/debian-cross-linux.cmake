# What the Linux cross toolchain files share: Debian's cross compilers for the triple
# ${CROSS_PROCESSOR}-linux-gnu, and the target's own headers, libraries and packages, with the
# host's programs (build tools). The including file sets CROSS_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${CROSS_PROCESSOR}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_PROCESSOR}-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_PROCESSOR}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
