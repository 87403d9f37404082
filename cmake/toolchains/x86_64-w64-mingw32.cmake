# 64-bit Windows with the mingw-w64 compilers, run under wine. The -posix compilers are the ones
# whose C++ library has std::thread and std::mutex. long double is the x87 format here, so the
# unit tests' x87 reference runs too; standard output is in text mode: line ends leave as CR LF.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# Statically linked, the programs need no mingw DLLs on wine's search path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Headers, libraries and packages of the target only; programs (build tools) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A wine prefix of the build's own, created on first use, and no debug chatter on standard error
# (the tests compare it). mscoree and mshtml are switched off so that creating the prefix does not
# try to install .NET and a browser engine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    wine)
