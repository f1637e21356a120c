# Install layout and the Debian package: cmake --build BUILD --target package
# writes BUILD/vantro-interface_VERSION_ARCH.deb.
include(GNUInstallDirs)
set(VANTRO_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS vantro-interface vantro-waiter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VANTRO_PACKAGING}/vantro-interface.service DESTINATION lib/systemd/system)
install(FILES ${VANTRO_PACKAGING}/vantro-interface.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTRO_PACKAGING}/vantro-interface-autostart.desktop DESTINATION /etc/xdg/autostart
        RENAME vantro-interface.desktop)
install(FILES ${VANTRO_PACKAGING}/default DESTINATION /etc/default RENAME vantro-interface)
install(PROGRAMS ${VANTRO_PACKAGING}/vantro-interface-prepare DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(PROGRAMS ${VANTRO_PACKAGING}/vantro-window DESTINATION lib/vantro-interface)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/schema/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantro-interface/schema
        FILES_MATCHING PATTERN "*.sql")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantro-interface)
install(FILES ${CMAKE_SOURCE_DIR}/docs/reliability.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantro-interface/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantro-interface)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantro Interface developers <vantro-interface@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "relays handheld restaurant orders to kitchen printers and the back office")
set(CPACK_PACKAGE_DESCRIPTION "Picks up the orders that waiters enter on their phones from a Firebird database, \
prints kitchen tickets and bill checks, and copies the items into the back-office database. \
Runs with a window or as a system service (vantro-interface --no-window).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the binaries link come from dpkg-shlibdeps; the rest is loaded at
# run time: the embedded engine for the main database's local fallback, the
# monospace font of tickets, adduser for the service user.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine matches the client built against: Firebird 3.0 on Debian 12, 4.0 on Debian 13.
file(STRINGS ${FIREBIRD_INCLUDE_DIR}/ibase.h firebird_api REGEX "^#define FB_API_VER [0-9]+")
string(REGEX REPLACE ".* ([0-9])([0-9])$" "firebird\\1.\\2" firebird_package "${firebird_api}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${firebird_package}-server-core, fonts-dejavu-core, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${firebird_package}-server, cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VANTRO_PACKAGING}/conffiles
    ${VANTRO_PACKAGING}/postinst ${VANTRO_PACKAGING}/prerm ${VANTRO_PACKAGING}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
