# Installation layout and the Debian packages (cpack -G DEB, or scripts/package.sh):
#   tarvo      the program, tarvo-admin, librotex and tarvo-admin's full command program in the
#              package's private folder (TARVO_PRIVATE_LIBDIR), Rotex's Qt Designer plugin, the
#              desktop entry, icon, AppStream metadata, manual pages
#   tarvo-dev  Rotex's headers
set(TARVO_APP_ID "org.tarvo.Tarvo")

# The program finds librotex beside it in the build tree, in the package's private folder once
# installed (under any prefix). The run path is the same in both trees: where they differ, CMake
# pads the build tree's with empty entries for the installer to rewrite, and the loader reads an
# empty entry as the working folder, so a program started from a folder anyone can write to would
# load libraries put there.
set(_private_rpath "${CMAKE_INSTALL_PREFIX}/${TARVO_PRIVATE_LIBDIR}")
file(RELATIVE_PATH _private_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${_private_rpath})
set_target_properties(tarvo PROPERTIES BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN;$ORIGIN/${_private_from_bin}")
# They link none of this project's libraries: no run path.
set_target_properties(tarvo-admin tarvo-admin-full rotex PROPERTIES INSTALL_RPATH "")
set_target_properties(rotex PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS tarvo tarvo-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# Not on PATH: tarvo-admin starts it for every command but encode and decode.
install(TARGETS tarvo-admin-full RUNTIME DESTINATION ${TARVO_PRIVATE_LIBDIR} COMPONENT program)
install(TARGETS rotex
  LIBRARY DESTINATION ${TARVO_PRIVATE_LIBDIR} COMPONENT program NAMELINK_COMPONENT dev)
install(FILES
  ${PROJECT_SOURCE_DIR}/src/rotex/Rotex_Text.h
  ${PROJECT_SOURCE_DIR}/src/rotex/RotexExport.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rotex COMPONENT dev)
if(TARGET rotex_designer)
  # Qt's own plugin folder, where Designer looks.
  get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
  execute_process(COMMAND ${_qmake} -query QT_INSTALL_PLUGINS
                  OUTPUT_VARIABLE TARVO_QT_PLUGINS OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(RELATIVE_PATH _plugins_rel "/usr" "${TARVO_QT_PLUGINS}")
  set_target_properties(rotex_designer PROPERTIES BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/..;${_private_rpath}")
  # With the program: its run path may name only its own package's private folder.
  install(TARGETS rotex_designer LIBRARY DESTINATION ${_plugins_rel}/designer COMPONENT program)
endif()

set(_pk ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${_pk}/${TARVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${_pk}/${TARVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/src/shell/pictures/tarvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TARVO_APP_ID}.svg COMPONENT program)
install(FILES ${_pk}/tarvo.conf.example
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvo/examples COMPONENT program)

# Manual pages and the Debian changelogs are installed compressed, as policy asks.
find_program(GZIP gzip REQUIRED)
set(_gz ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_gz})
foreach(page tarvo.1 tarvo-admin.1)
  add_custom_command(OUTPUT ${_gz}/${page}.gz
    COMMAND ${GZIP} -9nc ${_pk}/${page} > ${_gz}/${page}.gz DEPENDS ${_pk}/${page})
  list(APPEND _gzipped ${_gz}/${page}.gz)
  install(FILES ${_gz}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endforeach()
add_custom_command(OUTPUT ${_gz}/changelog.gz
  COMMAND ${GZIP} -9nc ${_pk}/changelog > ${_gz}/changelog.gz DEPENDS ${_pk}/changelog)
add_custom_target(tarvo_packaging_files ALL DEPENDS ${_gzipped} ${_gz}/changelog.gz)
foreach(comp program dev)
  if(comp STREQUAL "program")
    set(_doc ${CMAKE_INSTALL_DATADIR}/doc/tarvo)
  else()
    set(_doc ${CMAKE_INSTALL_DATADIR}/doc/tarvo-dev)
  endif()
  install(FILES ${_pk}/copyright DESTINATION ${_doc} COMPONENT ${comp})
  install(FILES ${_gz}/changelog.gz DESTINATION ${_doc} COMPONENT ${comp})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR "Tarvo")
set(CPACK_PACKAGE_CONTACT "Equipe Tarvo <equipe@tarvo.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarvo.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tarvo)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
# What the linker cannot see: the platform, SQL driver and picture plugins Qt loads, and the
# reports' font (Nimbus Sans has Arial's widths, which the layouts were drawn for).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6svg6, fonts-urw-base35")
# The spreadsheet, CSV and bar-code libraries (dpkg-shlibdeps finds them too; named so the
# package says what the export, the import and the labels need).
string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS ", libxlsxwriter4, libcsv3, libzint2.11")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "libqt6sql6-psql, qt6-translations-l10n")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "postgresql-client")
# The first line of each description is the package's summary.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
"stockroom management for clerks and supervisors
Tarvo runs a company's stockroom: the registries of materials, suppliers,
employees, sectors, categories and units; goods receipts, withdrawals and
returns, internal requests, defective material, purchase orders and
quotations; printed lists; a compressed backup of the database; and user
accounts with three access levels. Its screens speak Brazilian Portuguese.

Data lives in a SQLite file or, for several workstations, in a PostgreSQL
database; tarvo-admin creates, checks, backs up and migrates data files.
The package holds the Qt Designer plugin of Rotex_Text, the labelled text
field the screens are built from.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME tarvo-dev)
set(CPACK_DEBIAN_DEV_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "tarvo (= ${CPACK_PACKAGE_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "designer-qt6")
set(CPACK_DEBIAN_DEV_DESCRIPTION
"headers of Rotex, Tarvo's labelled text field
Rotex_Text is the labelled text field every Tarvo screen is built from.
This package holds its headers, for screens and tools built against it.")
include(CPack)
