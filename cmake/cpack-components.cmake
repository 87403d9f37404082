# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): the components each package is
# made of. Both hold the programs and the compressed manual pages; the Debian package adds its
# copyright file and changelog, the RPM the licence and the README.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL programs compressed_manuals rpm)
else()
  set(CPACK_COMPONENTS_ALL programs compressed_manuals debian)
endif()
