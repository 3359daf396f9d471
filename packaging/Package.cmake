# The Debian packages, made by CPack from the install rules (scripts/package):
# build/package/tonerwise_<version>_amd64.deb from the files installed
# without a component, and the helper service's
# tonerwise-helper-service_<version>_amd64.deb (HelperServicePackage.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME tonerwise)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonerwise)
set(CPACK_PACKAGE_VENDOR "The Tonerwise developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description begins with its own summary: CPack would put
# one summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, before every package's.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${TONERWISE_SUMMARY}\n${TONERWISE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TONERWISE_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TONERWISE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries linked are found by dpkg-shlibdeps. What is loaded only at run
# time it cannot see: the window's QML modules, Qt's SVG image plugin and its
# platform plugins (X11's, and Wayland's in qt6-wayland, which GNOME and KDE
# sessions start), a font, the print tools the fixes run and xdg-open for the
# pages they open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(runtime_packages
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtqml-workerscript
    libqt6svg6
    qt6-qpa-plugins
    qt6-wayland
    fonts-dejavu-core
    cups-client
    xdg-utils
)
# ICU is opened by its soname on first use (icu/), the one built with.
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
list(APPEND runtime_packages libicu${icu_major})
list(JOIN runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A fix the print tools are refused for lack of rights goes through
# cups-pk-helper, which asks for an administrator's password; without it the
# program works as before and says who can make the change.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-pk-helper)
# The Debian forms of the manual and the changelog (CMakeLists.txt).
set(CPACK_CUSTOM_INSTALL_VARIABLES TONERWISE_DEBIAN=ON)
include(CPack)
