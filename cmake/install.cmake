# Installing veludra as a desktop program, after the freedesktop and Debian
# conventions: the executable, a desktop entry, icons in the hicolor theme,
# AppStream metainfo, the manual page and the copyright notes; and the Debian
# package that CPack makes of the same files (scripts/package).
#
# The version, release date and application id come from the top
# CMakeLists.txt; the files in data/ get them through configure_file.
include(GNUInstallDirs)

# The application id (VELUDRA_APP_ID) comes from the top CMakeLists.txt too.
set(VELUDRA_HOMEPAGE https://github.com/veludra/veludra)
set(VELUDRA_PICTURES_URL https://raw.githubusercontent.com/veludra/veludra/main/docs/images)
set(VELUDRA_MAINTAINER "The veludra developers <veludra@users.noreply.github.com>")
set(VELUDRA_ICON_SIZES 16 32 48 64 128 256)

option(VELUDRA_DEBIAN_LAYOUT
  "Install the Debian package's own files too (its changelog in the doc folder)" OFF)

# The release date as a Debian changelog wants it: "Wed, 23 Dec 2026 12:00:00 +0000".
# Sakamoto's rule gives the weekday of a Gregorian date.
function(veludra_rfc2822_date iso_date out_var)
  if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "VELUDRA_RELEASE_DATE must read YYYY-MM-DD, not \"${iso_date}\"")
  endif()
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR month_index "${month} - 1")
  list(GET month_offsets ${month_index} offset)
  list(GET month_names ${month_index} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET day_names ${weekday} day_name)
  set(${out_var} "${day_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
veludra_rfc2822_date(${VELUDRA_RELEASE_DATE} VELUDRA_RELEASE_DATE_RFC2822)

set(data_out ${PROJECT_BINARY_DIR}/data)

# Icons: drawn by draw_icon at build time, so the window and the menu show the
# same picture.
add_executable(veludra_make_icons tools/make_icons.cpp)
target_link_libraries(veludra_make_icons PRIVATE veludra_output veludra_formats veludra_interactive veludra_session)
set(icon_out ${PROJECT_BINARY_DIR}/icons)
set(icon_files ${icon_out}/hicolor/scalable/apps/${VELUDRA_APP_ID}.svg)
foreach(size IN LISTS VELUDRA_ICON_SIZES)
  list(APPEND icon_files ${icon_out}/hicolor/${size}x${size}/apps/${VELUDRA_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND veludra_make_icons ${icon_out} ${VELUDRA_APP_ID}
  DEPENDS veludra_make_icons
  COMMENT "Drawing the icons"
  VERBATIM)

# Manual page and changelog, compressed as Debian wants them: gzip -9 without
# a name or a time stamp, so that the same source gives the same bytes. The
# package is native (its version is the project's, with no Debian revision),
# so Debian names its one changelog changelog.gz, not changelog.Debian.gz.
configure_file(data/veludra.6 ${data_out}/veludra.6 @ONLY)
# The Italian manual page, beside the English one (man picks it by the locale).
configure_file(data/veludra.it.6 ${data_out}/it/veludra.6 @ONLY)
configure_file(data/changelog.in ${data_out}/changelog @ONLY)
configure_file(data/veludra.metainfo.xml.in ${data_out}/${VELUDRA_APP_ID}.metainfo.xml @ONLY)
configure_file(data/veludra.desktop.in ${data_out}/${VELUDRA_APP_ID}.desktop @ONLY)
foreach(name veludra.6 it/veludra.6 changelog)
  add_custom_command(OUTPUT ${data_out}/${name}.gz
    COMMAND gzip -9 -n -k -f ${data_out}/${name}
    DEPENDS ${data_out}/${name}
    VERBATIM)
endforeach()
add_custom_target(veludra_data ALL
  DEPENDS ${icon_files} ${data_out}/veludra.6.gz ${data_out}/it/veludra.6.gz ${data_out}/changelog.gz)

# Debian wants 0755 folders whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program and its window's module share a folder of their own, where
# the program finds the module beside itself (hosts/window/window_module.h);
# bin/ holds a relative link to the program, which the kernel resolves, so
# the program sees that folder as its own wherever the prefix is. It is
# libexec's (VELUDRA_PROGRAM_DIR, set in the top CMakeLists.txt): in lib/
# the package's module would have CPack add ldconfig calls, for a library no
# other program links.
install(TARGETS veludra RUNTIME DESTINATION ${VELUDRA_PROGRAM_DIR})
set(installed_programs ${VELUDRA_PROGRAM_DIR}/veludra)
if(VELUDRA_WINDOW)
  install(TARGETS veludra_window LIBRARY DESTINATION ${VELUDRA_PROGRAM_DIR})
  list(APPEND installed_programs ${VELUDRA_PROGRAM_DIR}/veludra-window.so)
endif()
file(RELATIVE_PATH program_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VELUDRA_PROGRAM_DIR}/veludra)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/bin-link)
file(CREATE_LINK ${program_from_bin} ${PROJECT_BINARY_DIR}/bin-link/veludra SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/bin-link/veludra DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compiler's .comment notes,
# as Debian's own packages do.
if(CMAKE_OBJCOPY)
  foreach(installed IN LISTS installed_programs)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()
install(FILES ${data_out}/${VELUDRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_out}/${VELUDRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icon_out}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${data_out}/veludra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${data_out}/it/veludra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man6)
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(VELUDRA_DEBIAN_LAYOUT)
  install(FILES ${data_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian package: veludra_<version>_<arch>.deb, its dependencies found by
# dpkg-shlibdeps, and libpng's beside them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veludra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The veludra developers")
set(CPACK_PACKAGE_CONTACT "${VELUDRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated lessons on triangles for school pupils")
# Debian wraps nothing: the lines of the long description stay under 80.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "From a menu the pupil starts one of six animated lessons about triangles,"
  "drawn on a 640 x 480 screen in 16 colours, with captions in Italian and"
  "driven only by the keyboard: four constructions that illustrate the"
  "congruence criteria, and two lessons that move a triangle's apex along a"
  "parabola and show how the centroid and the orthocentre move."
  ""
  "A headless mode runs the lessons with scripted keys on a virtual clock and"
  "writes PNG screenshots and a trace of every screen operation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens libpng when it first writes or reads a picture
# (src/formats/png_library.h) rather than linking it, so dpkg-shlibdeps,
# which follows the libraries the files link, cannot see it. The package
# names it as dpkg-shlibdeps would: from the shlibs file of the package that
# holds the library the build found (libpng16-16 (>= 1.6.2-1) on Debian 12).
find_program(VELUDRA_DPKG_QUERY dpkg-query)
if(VELUDRA_DPKG_QUERY)
  file(REAL_PATH "${PNG_LIBRARY_RELEASE}" libpng_file)
  execute_process(COMMAND ${VELUDRA_DPKG_QUERY} -S ${libpng_file}
                  OUTPUT_VARIABLE libpng_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[^:, ]+(:[^:, ]+)?" libpng_package "${libpng_owner}")
  if(libpng_package)
    execute_process(COMMAND ${VELUDRA_DPKG_QUERY} --control-path ${libpng_package} shlibs
                    OUTPUT_VARIABLE libpng_shlibs ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(libpng_shlibs AND EXISTS "${libpng_shlibs}")
    # "libpng16 16 libpng16-16 (>= 1.6.2-1)": the library, its version, and
    # the dependency (a udeb's line begins "udeb:").
    file(STRINGS "${libpng_shlibs}" libpng_line REGEX "^libpng[0-9]+ [0-9]+ " LIMIT_COUNT 1)
    string(REGEX REPLACE "^libpng[0-9]+ [0-9]+ +" "" libpng_depends "${libpng_line}")
  endif()
endif()
if(libpng_depends)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libpng_depends}")
elseif(VELUDRA_DEBIAN_LAYOUT)
  message(WARNING "the package's dependency on libpng was not found (dpkg-query -S ${PNG_LIBRARY_RELEASE})")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELUDRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELUDRA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
