# Install-time step: writes `source` compressed to `target` (relative to the install prefix).
# `-9n`: the smallest file, and no name or time stamp in the gzip header, so the compressed file
# is the same on every rebuild.
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${target}")
get_filename_component(directory "${target}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
message(STATUS "Installing: ${target}")
execute_process(COMMAND gzip -9n --stdout "${source}" OUTPUT_FILE "${target}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${source}")
endif()
file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
