# cpack -G DEB: a Debian package of the installed copy, its library
# dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kurvo)
set(CPACK_PACKAGE_VENDOR "The Kurvo developers")
set(CPACK_PACKAGE_CONTACT "The Kurvo developers <developers@kurvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "environment for technical and scientific graphics")
set(CPACK_PACKAGE_DESCRIPTION
    "Kurvo runs plot scripts written in a small C-like language with
PostScript-like drawing and plotting built-ins (axes, ticks, data
files, fits, stroke-font text), and writes their pictures as EPS, PDF,
SVG or PNG files from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
