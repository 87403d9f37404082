# Prints the emulator of a toolchain file as one line of blank-separated words, for scripts that
# start the cross-built programs themselves (CTest puts the emulator in front of test executables
# only):
#   cmake -D TOOLCHAIN=<toolchain file> -D BUILD_DIR=<build tree> -P print-emulator.cmake
# Prints an empty line when the target runs on the host as it is.
set(CMAKE_BINARY_DIR ${BUILD_DIR})
include(${TOOLCHAIN})
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " words)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${words}")
