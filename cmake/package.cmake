# What `./dev package` installs and packs: the game in /usr/games, its assets in
# /usr/share/games/tiletray, a desktop entry, icons, AppStream metainfo and a man page.
include(GNUInstallDirs)

set(TILETRAY_APP_ID org.tiletray.TileTray)
# The release date in the metainfo: the configure day, or SOURCE_DATE_EPOCH's when it is set.
string(TIMESTAMP TILETRAY_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${TILETRAY_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TILETRAY_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tiletray RUNTIME DESTINATION games)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/games/tiletray)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TILETRAY_APP_ID}.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TILETRAY_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tiletray-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tiletray.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tiletray.svg
        DESTINATION share/icons/hicolor/scalable/apps)

# The man page is the game's own --help.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man ${CMAKE_BINARY_DIR}/packaging/tiletray.6)
  add_custom_command(
    OUTPUT ${man}.gz
    COMMAND ${HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
            "--name=a tile-matching puzzle game" --output=${man} $<TARGET_FILE:tiletray>
    COMMAND gzip -n -9 -f ${man}
    DEPENDS tiletray
    VERBATIM)
  add_custom_target(tiletray_man ALL DEPENDS ${man}.gz)
  install(FILES ${man}.gz DESTINATION share/man/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiletray)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-matching puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
    "A pile of overlapping picture cards lies on the board; a card with nothing on top flies\n\
into a tray of seven slots, and three of a kind clear. Empty the board to win; fill the\n\
tray and you lose. Boosters, combos, stars, a tutorial, an adventure map and ranked runs.")
set(CPACK_PACKAGE_CONTACT "Tile Tray developers <tiletray@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are read from their Debian paths at run time, and libcurl is loaded when the game
# first talks to a server: dpkg-shlibdeps sees neither.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-comfortaa, fonts-noto-color-emoji, fonts-dejavu-core, libcurl4 | libcurl4t64 | libcurl3-gnutls")
include(CPack)
