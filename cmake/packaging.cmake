# Installation, the Debian package and the RPM.
#
# `cmake --install` puts the programs and their manual pages where a Unix system expects them.
# `cpack -G DEB` builds one .deb holding both programs, stripped, with what Debian policy adds to
# the plain install: manual pages compressed with `gzip -9n`, and the copyright file and the
# compressed changelog in /usr/share/doc/<package>. `cpack -G RPM` builds one RPM of the same
# programs and compressed pages, with the licence in /usr/share/licenses/<package> as Fedora
# keeps it. Both need the Debian architecture of the compiler's target: where dpkg-architecture
# cannot name one, the packages are left out of the build, saying so, and the install stays.
#
# TESK_VARU_STATIC_PROGRAMS builds, beside the programs, their statically linked twins in
# static/ (static/tesk, static/varu: static-pie where the toolchain links it), from the same
# objects but the programs' own source file, for the release's tarballs.

include(GNUInstallDirs)

install(TARGETS ${TESK_VARU_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
list(TRANSFORM TESK_VARU_PROGRAMS PREPEND man/ OUTPUT_VARIABLE manual_pages)
list(TRANSFORM manual_pages APPEND .1)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manuals)

# Directories created by the install get the usual 0755 whatever the packager's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(DEBIAN_PACKAGE_NAME tesk-varu)
set(DEBIAN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${DEBIAN_PACKAGE_NAME})

# The packages' own files form components of their own, left out of a plain `cmake --install`:
# the compressed manual pages (both packages), the Debian files, the RPM's. The compressed ones
# are written while being installed, so building the programs never needs gzip.
function(install_gzipped component source target)
  install(CODE "set(source [[${CMAKE_CURRENT_SOURCE_DIR}/${source}]])\nset(target [[${target}]])"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(SCRIPT cmake/debian/install_gzipped.cmake COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

foreach(program IN LISTS TESK_VARU_PROGRAMS)
  install_gzipped(compressed_manuals man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz)
endforeach()
install_gzipped(debian cmake/debian/changelog ${DEBIAN_DOC_DIR}/changelog.Debian.gz)
install(FILES cmake/debian/copyright DESTINATION ${DEBIAN_DOC_DIR} COMPONENT debian
        EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${DEBIAN_PACKAGE_NAME}
        COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION ${DEBIAN_DOC_DIR} COMPONENT rpm EXCLUDE_FROM_ALL)

# The statically linked twins.
if(TESK_VARU_STATIC_PROGRAMS)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie TESK_VARU_STATIC_PIE)
  set(static_link -static)
  if(TESK_VARU_STATIC_PIE)
    set(static_link -static-pie)
  endif()
  foreach(program IN LISTS TESK_VARU_PROGRAMS)
    get_target_property(directory ${program} SOURCE_DIR)
    get_target_property(sources ${program} SOURCES)
    get_target_property(libraries ${program} LINK_LIBRARIES)
    list(TRANSFORM sources PREPEND ${directory}/)
    add_executable(${program}_static ${sources})
    target_link_libraries(${program}_static PRIVATE ${libraries})
    # Not the programs' -static-libstdc++: its -Bdynamic after the C++ library would link the C
    # library dynamically again.
    target_link_options(${program}_static PRIVATE ${static_link})
    set_target_properties(${program}_static PROPERTIES OUTPUT_NAME ${program}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
  endforeach()
endif()

# The Debian architecture of the compiler's target: its GNU type, as dpkg-architecture names
# it (the vendor field, as in clang's x86_64-pc-linux-gnu, left out when that is unknown).
set(debian_architecture "")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE target_type
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DPKG_ARCHITECTURE AND target_type)
  string(REGEX REPLACE "^([^-]+)-[^-]+-(linux-.*)$" "\\1-\\2" target_type_without_vendor
                       "${target_type}")
  foreach(type IN ITEMS ${target_type} ${target_type_without_vendor})
    if(NOT debian_architecture)
      execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${type} -qDEB_HOST_ARCH
                      OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                      ERROR_QUIET RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        set(debian_architecture "")
      endif()
    endif()
  endforeach()
endif()
if(NOT debian_architecture)
  message(STATUS "No Debian architecture known for the target '${target_type}': "
                 "the .deb and the RPM are left out")
  return()
endif()

# One package from the programs and each generator's own files (cmake/cpack-components.cmake
# names them); the uncompressed pages stay out of both.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-components.cmake)

set(CPACK_PACKAGE_NAME ${DEBIAN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tesk-varu maintainers <maintainers@users.noreply.c-seed-4b702565.example>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console converters between mils and millimetres")
# Debian shows the description as it stands, so its lines are kept under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "tesk converts lengths in mils (thousandths of an inch) into millimetres,"
       "and varu converts millimetres into mils. Each prompts for one number at a"
       "time at a text console, or reads numbers from a file or a pipe, and writes"
       "each answer with six decimals. Numbers are held in single precision and"
       "converted with extended-precision intermediates, giving the same answers"
       "on every machine.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The version without a Debian revision would mark the package as native, which wants a
# changelog.gz instead of changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build is packaged for its target: the dependencies are found among the target's own
# libraries (Debian's cross packages of the C library name the target's libc6 in their shlibs
# files; 64-bit MIPS keeps its loader in lib64).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
if(CMAKE_CROSSCOMPILING)
  foreach(directory IN ITEMS ${CMAKE_FIND_ROOT_PATH}/lib ${CMAKE_FIND_ROOT_PATH}/lib64)
    if(IS_DIRECTORY ${directory})
      list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${directory})
    endif()
  endforeach()
endif()

# The RPM: its architecture is the processor field of the target's GNU type (x86_64, aarch64).
# rpmbuild finds its requirements in the programs (the C library). The stamps are the commit's
# and the build host a fixed name, so the same programs give the same bytes.
string(REGEX MATCH "^[^-]+" CPACK_RPM_PACKAGE_ARCHITECTURE "${target_type}")
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Fedora's summaries start with a capital, Debian's synopses do not.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${rest}")
set(CPACK_RPM_PACKAGE_VENDOR "The tesk and varu authors")
set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
       "%define packager ${CPACK_PACKAGE_CONTACT}"
       "%define _buildhost reproducible"
       "%define use_source_date_epoch_as_buildtime 1"
       "%define clamp_mtime_to_source_date_epoch 1"
       "%define _build_id_links none")

include(CPack)
