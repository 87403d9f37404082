# Installation and the Debian package.
#
# `cmake --install` puts the programs and their manual pages where a Unix system expects them.
# `cpack -G DEB` builds one .deb holding both programs, stripped, with what Debian policy adds to
# the plain install: manual pages compressed with `gzip -9n`, and the copyright file and the
# compressed changelog in /usr/share/doc/<package>.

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

# The Debian-only files form their own component, left out of a plain `cmake --install`. The
# compressed ones are written while being installed, so building the programs never needs gzip.
function(install_gzipped source target)
  install(CODE "set(source [[${CMAKE_CURRENT_SOURCE_DIR}/${source}]])\nset(target [[${target}]])"
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(SCRIPT cmake/debian/install_gzipped.cmake COMPONENT debian EXCLUDE_FROM_ALL)
endfunction()

foreach(program IN LISTS TESK_VARU_PROGRAMS)
  install_gzipped(man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz)
endforeach()
install_gzipped(cmake/debian/changelog ${DEBIAN_DOC_DIR}/changelog.Debian.gz)
install(FILES cmake/debian/copyright DESTINATION ${DEBIAN_DOC_DIR} COMPONENT debian
        EXCLUDE_FROM_ALL)

# One package from the programs and the Debian files; the uncompressed pages stay out of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs debian)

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

# A cross build is packaged for its target: the architecture by Debian's name for it, and the
# dependencies found among the target's own libraries (Debian's cross packages of the C library
# name the target's libc6 in their shlibs files).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(debian_architectures aarch64=arm64 arm=armhf i686=i386 powerpc64le=ppc64el riscv64=riscv64
                           s390x=s390x x86_64=amd64)
  foreach(pair IN LISTS debian_architectures)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 processor)
    if(processor STREQUAL CMAKE_SYSTEM_PROCESSOR)
      list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "no Debian architecture known for processor ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
endif()

include(CPack)
