# `cpack -G ZIP` in the build: the three .COM files for DOSBox on any system, in an archive of their
# own: the programs, a dosbox.conf that mounts its own folder as C:, LEESMIJ.TXT and the licence, at
# the archive's top, with DOS line ends. The component dos_zip is left out of `cmake --install` and
# of the Debian package; PackagingByGenerator.cmake gives the ZIP that component alone.
set(dos_zip_dir ${PROJECT_BINARY_DIR}/dos-zip)
configure_file(cmake/dos-zip/LEESMIJ.TXT ${dos_zip_dir}/LEESMIJ.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(cmake/dos-zip/dosbox.conf ${dos_zip_dir}/dosbox.conf @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${dos_zip_dir}/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
install(FILES ${DOS_OUTPUT_DIR}/SCHIJFDE.COM ${DOS_OUTPUT_DIR}/DIRLIJST.COM ${DOS_OUTPUT_DIR}/TESTBEST.COM
              ${dos_zip_dir}/dosbox.conf ${dos_zip_dir}/LEESMIJ.TXT ${dos_zip_dir}/LICENSE.TXT
        DESTINATION . COMPONENT dos_zip EXCLUDE_FROM_ALL)
