# Where `cmake --install` puts the three programs, the terminal module, the man pages and the
# examples, and the Debian package `cpack -G DEB` makes of them.
include(GNUInstallDirs)
set(dalwick_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/dalwick)

install(TARGETS dalwick dalwadd dszlrz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The terminal library's module, found by the programs at ../lib/dalwick from
# their own folder (so the path is fixed, not the multiarch library folder).
install(TARGETS dalwick_terminal LIBRARY DESTINATION lib/dalwick)
install(FILES man/dalwick.1 man/dalwadd.1 man/dszlrz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/dalwick.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES examples/DALWICK.CFG examples/DALWICK.DAT examples/README
        DESTINATION ${dalwick_docdir}/examples)
install(FILES README.md DESTINATION ${dalwick_docdir})

set(CPACK_PACKAGE_NAME dalwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Dalwick sysops <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "private file delivery door for BBSes")
set(CPACK_PACKAGE_DESCRIPTION
    "The sysop flags a caller by name and names a file that waits for them; the door dalwick knows the caller from the BBS's drop file, offers the file by Xmodem, Ymodem or Zmodem through lrzsz, logs the delivery and writes the drop file back. dalwadd adds, purges, reviews and searches the flags.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lrzsz")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
