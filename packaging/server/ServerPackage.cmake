# The match server's Debian package, quellor-server (install component
# "server"): the program (installed by server/CMakeLists.txt), its system
# service, its manual page. Included by packaging/CMakeLists.txt, in its
# scope, where the other packages' CPack settings live.
set(server_man ${CMAKE_CURRENT_BINARY_DIR}/quellor-server.6.gz)
add_custom_command(
    OUTPUT ${server_man}
    COMMAND ${GZIP_EXECUTABLE} -n -9 -c ${CMAKE_CURRENT_SOURCE_DIR}/server/quellor-server.6
            > ${server_man}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/quellor-server.6
    VERBATIM)
add_custom_target(quellor-server-packaging-files ALL DEPENDS ${server_man})

# Where Debian 12's systemd looks for the units of packages.
install(FILES server/quellor-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${server_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT server)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quellor-server COMPONENT server)

list(APPEND CPACK_COMPONENTS_ALL server)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "quellor-server")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "match server for Quellor: room codes, NAT traversal, relay
Lets two players of the duel Quellor meet from two homes: one creates a room
and tells the other its six-character code, the server gives each side the
other's addresses so that both reach each other directly, and relays the
match where their routers do not let them. Browsers play over WebSocket on
the TCP port of the same number, where it can also serve the browser
build's page.
.
It keeps everything in memory and needs one UDP port, and the TCP one for
browsers; a sandboxed systemd service runs it as an unprivileged user made
up at each start.")
