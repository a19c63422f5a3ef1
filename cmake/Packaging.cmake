# Installation as a desktop application, and a Debian package built by CPack.
include(GNUInstallDirs)

set(VELMORA_APP_ID org.velmora.Velmora)
install(TARGETS velmora velmora-credentials RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${VELMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${VELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES resources/icons/velmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELMORA_APP_ID}.png)
endforeach()

if(NOT UNIX OR APPLE)
  return()
endif()

# The extensions that are the workstation layer under GNOME Shell and Cinnamon, in the system
# folders those shells read at their start.
install(DIRECTORY ${VELMORA_GNOME_EXTENSION_DIR}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
install(DIRECTORY desktop/cinnamon/velmora@velmora.org
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cinnamon/extensions)

# The station session: a login session that runs the program and nothing else, and the
# command that is both its launcher and its set-up.
install(PROGRAMS packaging/station/velmora-station DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/station/velmora-station.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions)

# Release builds carry debug information too (it does not change the code), so that the
# package can ship stripped binaries and keep the information in velmora-dbgsym.
function(velmora_release_debug_info dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-g>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    velmora_release_debug_info(${subdir})
  endforeach()
endfunction()
foreach(dir core settings platform ui app tools)
  velmora_release_debug_info(${PROJECT_SOURCE_DIR}/${dir})
endforeach()

find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

# The Debian changelog and the copyright file, where Debian looks for them. The changelog's
# newest entry has to name the version being built.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
# The epoch: 2.01, the version the program itself shows, sorts below the 2.1.0 packaged
# before it, so without one a station that has 2.1.0 would not take 2.01 as an upgrade.
set(CPACK_DEBIAN_PACKAGE_EPOCH 1)
set(deb_version "${CPACK_DEBIAN_PACKAGE_EPOCH}:${PROJECT_VERSION}")
if(NOT changelog_head MATCHES "^velmora \\(${deb_version}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${changelog_head}\"; "
                      "its newest entry must be for version ${deb_version}")
endif()
# The newest entry's date is the release date: the manual pages carry it, so that the same
# sources give the same pages.
file(STRINGS ${changelog} changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 release_trailer)
string(REGEX REPLACE "^ -- .*>  " "" release_date "${release_trailer}")
execute_process(COMMAND date --date=${release_date} +%s OUTPUT_VARIABLE release_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packaging/changelog: cannot read the date \"${release_date}\"")
endif()
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_EXECUTABLE} -DINPUT=${changelog}
          -DOUTPUT=${changelog_gz} -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  DEPENDS ${changelog} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  COMMENT "Debian changelog"
  VERBATIM)

# Manual pages, written in scdoc and installed gzipped as Debian wants them.
set(VELMORA_MAN_PAGES velmora.1 velmora-credentials.1 velmora-station.1)
set(man_outputs)
foreach(page IN LISTS VELMORA_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.scd)
  set(output ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${output} ${output}.gz
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${SCDOC_EXECUTABLE} -DGZIP=${GZIP_EXECUTABLE}
            -DDATE_EPOCH=${release_epoch} -DINPUT=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake ${changelog}
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND man_outputs ${output} ${output}.gz)
  install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(velmora_docs ALL DEPENDS ${man_outputs} ${changelog_gz})
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmora)
install(FILES ${changelog_gz} packaging/copyright DESTINATION ${package_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora <support@velmora.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://velmora.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Five-factor personality questionnaire for a testing workstation")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora administers a five-factor personality questionnaire to one person at
a time. An operator signs in and registers the subject; the subject rates 75
pairs of opposite self-descriptions on a five-point scale, and every rating
and the time it took are recorded. The answers are scored into facet and
factor T-scores against the norms for the subject's sex. The interface is in
Russian. The program presents no results, saves nothing and uses no network.

While it runs on an X11 desktop it takes over the workstation: panels are
hidden until it ends, the keyboard layout is switched to US English for
sign-in and to Russian from then on, sounds mark the start and the finish,
and the pointer is parked in a corner at the end.

The package also holds velmora-credentials, which sets the operator user name
and password that sign-in accepts, for one account or for the whole station,
and the station session: a login session without a desktop that shows the
test and nothing else, one subject after another, with velmora-station to set
a display manager to log the station's account in to it.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Debian's names, which hold the epoch ("velmora_1:2.01_amd64.deb"): apt takes such a name for
# a package name with an architecture, so packaging/deb-file-names.sh drops the epoch after
# cpack, as Debian's own archive names do.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped binaries, their debug information in velmora-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebStripNotes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebFixDebugPackage.cmake)
# Libraries from the binaries themselves; then what the program loads or reads at run time,
# which no linker sees: the X11 platform plugin, the fonts that stand in for the design faces,
# the keyboard rules, and Qt's own Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins (>= 6.4), fonts-liberation, fonts-dejavu-core, xkb-data, qt6-translations-l10n")
# The sounds: the program loads the PulseAudio client library, or else ALSA's, when it plays
# the first one, and without them it is silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, libpulse0, libasound2")
include(CPack)
