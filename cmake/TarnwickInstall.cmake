# What `cmake --install` puts where, and the packages CPack makes of it.
#
# Linux: the tarnwick program, its manual page (gzip -9n, as man reads
# it), the completions for bash, zsh and fish, the README and the
# copyright file, under the GNU directories (a .tar.gz). The .deb takes
# the README compressed as Debian's policy wants documents, with its
# Debian changelog and lintian's overrides (component `debian`); a plain
# `cmake --install` and the .tar.gz take the README as it is (component
# `readme`). Windows: Tarnwick.exe, tarnwick-cli.exe, a README
# written for Windows users and the licence, as CR LF text files, in a
# .zip and in an .msi (the `msi` target, cmake/TarnwickMsi.cmake). Test
# programs have no install rule, so they never reach a package.
include(GNUInstallDirs)

set(TARNWICK_PACKAGE_MAINTAINER "Tarnwick developers <tarnwick@users.noreply.invalid>"
    CACHE STRING "The Maintainer field of the .deb: a name and a mail address")
# A build folder configured before keeps the earlier placeholder, which
# nobody chose: it gives way to the project's address.
if(TARNWICK_PACKAGE_MAINTAINER STREQUAL "Tarnwick developers <maintainers@tarnwick.invalid>")
  set_property(CACHE TARNWICK_PACKAGE_MAINTAINER PROPERTY VALUE
               "Tarnwick developers <tarnwick@users.noreply.invalid>")
endif()

set(tarnwick_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
# The .deb's own revision of the upstream version: 1.3.0.1-1.
set(TARNWICK_DEB_REVISION 1)
set(TARNWICK_DEB_VERSION ${PROJECT_VERSION}-${TARNWICK_DEB_REVISION})

# tarnwick_gzip(INPUT OUTPUT): OUTPUT is INPUT compressed as Debian wants
# it, without the name and time that would make each build differ.
function(tarnwick_gzip input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND gzip -9n -c ${input} > ${output}
                     DEPENDS ${input} VERBATIM)
endfunction()

if(WIN32)
  # The zip is unpacked and used where it lies: the programs at its top.
  install(TARGETS Tarnwick tarnwick-cli RUNTIME DESTINATION .)
  # Notepad before Windows 10 shows LF-only text as one line.
  configure_file(${tarnwick_packaging_dir}/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  include(${CMAKE_CURRENT_LIST_DIR}/TarnwickMsiTarget.cmake)
else()
  install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The page's footer names the version of the program it came with.
  configure_file(${tarnwick_packaging_dir}/tarnwick.1.in ${PROJECT_BINARY_DIR}/tarnwick.1 @ONLY)
  configure_file(${tarnwick_packaging_dir}/changelog.Debian.in ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY)
  tarnwick_gzip(${PROJECT_BINARY_DIR}/tarnwick.1 ${PROJECT_BINARY_DIR}/tarnwick.1.gz)
  tarnwick_gzip(${PROJECT_BINARY_DIR}/changelog.Debian ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
  tarnwick_gzip(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/README.md.gz)
  add_custom_target(tarnwick_compressed_documents ALL
                    DEPENDS ${PROJECT_BINARY_DIR}/tarnwick.1.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz
                            ${PROJECT_BINARY_DIR}/README.md.gz)
  install(FILES ${PROJECT_BINARY_DIR}/tarnwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${tarnwick_packaging_dir}/completions/tarnwick.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarnwick)
  install(FILES ${tarnwick_packaging_dir}/completions/_tarnwick
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${tarnwick_packaging_dir}/completions/tarnwick.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  # share/doc/tarnwick, in the package's own lower-case name; the copyright
  # file (the licence, in Debian's machine-readable form) is the one every
  # Debian package carries there.
  set(tarnwick_docdir ${CMAKE_INSTALL_DATADIR}/doc/tarnwick)
  install(FILES ${tarnwick_packaging_dir}/copyright DESTINATION ${tarnwick_docdir})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${tarnwick_docdir} COMPONENT readme)
  install(FILES ${PROJECT_BINARY_DIR}/README.md.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${tarnwick_docdir} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${tarnwick_packaging_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tarnwick COMPONENT debian EXCLUDE_FROM_ALL)
  # Read by cpack for each package it makes: which components go in.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/TarnwickCPackOptions.cmake.in
                 ${PROJECT_BINARY_DIR}/TarnwickCPackOptions.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TarnwickCPackOptions.cmake)
endif()

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "removes the build by-products of Visual Studio project trees")
set(CPACK_PACKAGE_CONTACT ${TARNWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tarnwick-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME tarnwick-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

  # The .deb: named as Debian names its packages (tarnwick_1.3.0.1-1_amd64.deb),
  # its Depends worked out by dpkg-shlibdeps from the program itself.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TARNWICK_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARNWICK_PACKAGE_MAINTAINER})
  # The summary above is its first line; this, the paragraph below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Tarnwick deletes object files, program databases, precompiled headers,\n"
      "link maps, output binaries and the Debug and Release output folders of\n"
      "Visual Studio project trees, and lists each deletion as it goes. It can\n"
      "preview a run, move to the desktop trash instead of deleting, leave alone\n"
      "what changed recently and report in JSON lines.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  # Debian's own directories are root's, 0755; CPack would otherwise take
  # the modes of the build machine's umask.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
