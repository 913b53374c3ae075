# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). The ZIP holds the component dos_zip
# alone, its files at the top of the archive; the Debian package is made of everything else.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL dos_zip)
    set(CPACK_ARCHIVE_DOS_ZIP_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-dos")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
