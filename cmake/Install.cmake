# Where `cmake --install` puts the three programs, the terminal module, the man
# pages, the examples and the package's documents; scripts/build-deb.sh makes
# the Debian packages of that tree.
include(GNUInstallDirs)
set(dalwick_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/dalwick)

install(TARGETS dalwick dalwadd dszlrz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The terminal library's module, found by the programs at ../lib/dalwick from
# their own folder (so the path is fixed, not the multiarch library folder).
# It is private: no other program links it, so it needs no ldconfig.
install(TARGETS dalwick_terminal LIBRARY DESTINATION lib/dalwick)

# Man pages and the changelog compressed as Debian has them (gzip -9n: no
# name or time stamp inside, so the same sources give the same bytes).
set(dalwick_gzipped)
function(dalwick_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "gzip ${source}")
  set(dalwick_gzipped ${dalwick_gzipped} ${output} PARENT_SCOPE)
endfunction()
set(gz ${PROJECT_BINARY_DIR}/gz)
file(MAKE_DIRECTORY ${gz})
foreach(page dalwick.1 dalwadd.1 dszlrz.1 dalwick.5)
  dalwick_gzip(man/${page} ${gz}/${page}.gz)
endforeach()
dalwick_gzip(packaging/changelog ${gz}/changelog.gz)
add_custom_target(dalwick_gzipped ALL DEPENDS ${dalwick_gzipped})

install(FILES ${gz}/dalwick.1.gz ${gz}/dalwadd.1.gz ${gz}/dszlrz.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gz}/dalwick.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${gz}/changelog.gz packaging/copyright README.md DESTINATION ${dalwick_docdir})
# The guides the README links to, where its links lead.
install(FILES docs/sysop-guide.md docs/changes-from-dos.md docs/developer-guide.md
        DESTINATION ${dalwick_docdir}/docs)
install(DIRECTORY examples/ DESTINATION ${dalwick_docdir}/examples)
# Bash completion, loaded by bash-completion under each program's name: one
# file, the other two names links to it.
install(FILES completions/dalwick completions/dalwadd completions/dszlrz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME dalwick)
