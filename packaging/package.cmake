# The Debian package: `make package` (the `package` target) writes ORVEX_Lumivar_Setup_v<version>.deb,
# the name the update download saves an installer under.
#
# The program and its desktop plug-in live in a private folder, /usr/lib/lumivar, with only a link in
# /usr/bin: the program finds the plug-in (and the diagnostic helpers) beside its own resolved path.
# Installed, the window takes its icon from the hicolor theme; ORVEX.ico stays in the build tree.

set(PKG_SRC ${CMAKE_SOURCE_DIR}/packaging)
set(PKG_OUT ${CMAKE_BINARY_DIR}/packaging)
set(PKG_PRIVATE lib/lumivar)
file(MAKE_DIRECTORY ${PKG_OUT})

# The diagnostic helpers beside the program in the build tree too, so the paths the program names in
# its messages exist wherever it runs.
foreach(helper launch-diagnostic-browser open-diagnostic-log)
  configure_file(${PKG_SRC}/${helper} ${CMAKE_BINARY_DIR}/${helper} COPYONLY)
endforeach()

# The icon in the desktop's hicolor theme: the scalable drawing and the usual raster sizes.
set(PKG_ICON_SIZES 16 22 24 32 48 64 128 256)
set(PKG_ICONS ${PKG_OUT}/icons/hicolor/scalable/apps/lumivar.svg)
foreach(size ${PKG_ICON_SIZES})
  list(APPEND PKG_ICONS ${PKG_OUT}/icons/hicolor/${size}x${size}/apps/lumivar.png)
endforeach()
add_custom_command(
  OUTPUT ${PKG_ICONS}
  COMMAND node ${CMAKE_SOURCE_DIR}/tools/make-icon.mjs --theme ${PKG_OUT}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-icon.mjs
  COMMENT "Drawing the desktop icons"
  VERBATIM)

# Manual page and changelog, compressed as Debian keeps them (-n: no name or time stamp inside).
configure_file(${PKG_SRC}/lumivar.1 ${PKG_OUT}/lumivar.1 @ONLY)
add_custom_command(
  OUTPUT ${PKG_OUT}/lumivar.1.gz ${PKG_OUT}/changelog.gz
  COMMAND gzip -9nf -k ${PKG_OUT}/lumivar.1
  COMMAND gzip -9n -c ${PKG_SRC}/changelog > ${PKG_OUT}/changelog.gz
  DEPENDS ${PKG_OUT}/lumivar.1 ${PKG_SRC}/changelog
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${PKG_ICONS} ${PKG_OUT}/lumivar.1.gz ${PKG_OUT}/changelog.gz)

file(CREATE_LINK ../${PKG_PRIVATE}/lumivar ${PKG_OUT}/lumivar SYMBOLIC)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS lumivar RUNTIME DESTINATION ${PKG_PRIVATE})
install(TARGETS lumivar_gui LIBRARY DESTINATION ${PKG_PRIVATE}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS ${PKG_SRC}/launch-diagnostic-browser ${PKG_SRC}/open-diagnostic-log DESTINATION ${PKG_PRIVATE})
install(FILES ${PKG_OUT}/lumivar DESTINATION bin)
install(FILES ${PKG_SRC}/lumivar.desktop DESTINATION share/applications)
install(DIRECTORY ${PKG_OUT}/icons/hicolor DESTINATION share/icons)
install(FILES ${PKG_OUT}/lumivar.1.gz DESTINATION share/man/man1)
install(FILES ${PKG_SRC}/copyright ${PKG_OUT}/changelog.gz DESTINATION share/doc/lumivar)
install(FILES ${PKG_SRC}/lintian-overrides DESTINATION share/lintian/overrides RENAME lumivar)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivar)
set(CPACK_PACKAGE_VENDOR ORVEX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ORVEX_Lumivar_Setup_v${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ORVEX Lumivar maintainers <lumivar@orvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HF propagation planner for amateur-radio operators")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PKG_SRC}/description)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (WebKitGTK, libcurl, OpenSSL, ...) come from dpkg-shlibdeps over the program and the
# plug-in; xdg-utils opens links, the default browser and downloaded installers; hamradio-files holds the
# country file (cty.dat) that gives every call sign its country; Chromium serves the
# application-window browser mode.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, hamradio-files")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS chromium)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PROJECT_CONFIG_FILE ${PKG_SRC}/cpack-checks.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PKG_SRC}/installed-size.cmake)
set(CPACK_LUMIVAR_CHANGELOG ${PKG_SRC}/changelog)
include(CPack)
