# Installation as a desktop program, and the Debian package made from it.
#
#   <prefix>/bin/quibli                 launcher: prepares the user's working
#                                       folder and starts the program in it
#   <prefix>/lib/quibli/quibli, pixdown the programs (pixdown stays off PATH,
#                                       beside the program that runs it)
#   <prefix>/share/quibli/Resources, Models
#   <prefix>/share/applications/quibli.desktop, hicolor icons
set(QUIBLI_INSTALL_PROGDIR lib/quibli)
set(QUIBLI_INSTALL_DATADIR share/quibli)
set(desktop_dir ${PROJECT_SOURCE_DIR}/shell/desktop)

install(TARGETS quibli pixdown RUNTIME DESTINATION ${QUIBLI_INSTALL_PROGDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources ${PROJECT_SOURCE_DIR}/Models
        DESTINATION ${QUIBLI_INSTALL_DATADIR})

configure_file(${desktop_dir}/quibli.in ${PROJECT_BINARY_DIR}/launcher/quibli @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/quibli DESTINATION bin)
install(FILES ${desktop_dir}/quibli.desktop DESTINATION share/applications)
install(DIRECTORY ${desktop_dir}/hicolor DESTINATION share/icons)

# What a Debian package must carry beside the program: the copyright file and
# a compressed changelog without a timestamp.
set(changelog ${PROJECT_BINARY_DIR}/launcher/changelog)
file(WRITE ${changelog}
  "quibli (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Face creator, figure composition, face library and order upload.\n\n"
  " -- Quibli developers <developers@quibli.example>  Sun, 13 Dec 2026 00:00:00 +0000\n")
execute_process(COMMAND gzip -9nf ${changelog})
install(FILES ${changelog}.gz DESTINATION share/doc/quibli)
install(FILES ${desktop_dir}/copyright DESTINATION share/doc/quibli)
configure_file(${desktop_dir}/quibli.1 ${PROJECT_BINARY_DIR}/launcher/quibli.1 COPYONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/launcher/quibli.1)
install(FILES ${PROJECT_BINARY_DIR}/launcher/quibli.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quibli")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns two photos into a 3D head on a printable figurine")
set(CPACK_PACKAGE_DESCRIPTION
  "Quibli turns a front and a side photo of a person into a textured 3D head,
dresses it with a body, hair, accessories, a base and colours, keeps the
heads in a local library and sends the finished figure to the shop as an
order for a printed figurine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quibli developers <developers@quibli.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# djpeg decodes large photos; xdg-open shows the shop and guide pages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjpeg-turbo-progs, xdg-utils")
# The face detector cascades of the automatic placement, without which it is
# simply off, and the landmark model, without which the cascades place the
# face alone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "opencv-data, libdlib-data")
include(CPack)
