# What an installed zorv10_gui gives a host: the CMake package, the pkg-config files, the
# licence, and the Debian packages made from them by CPack (scripts/package).
include(CMakePackageConfigHelpers)

# Each Qt variant has a CMake package of its own name, with the same target zorv10::gui.
set(ZORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${ZORV_GUI_NAME})

install(EXPORT zorv10_guiTargets NAMESPACE zorv10:: DESTINATION ${ZORV_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zorv10_guiConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/${ZORV_GUI_NAME}Config.cmake INSTALL_DESTINATION ${ZORV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/${ZORV_GUI_NAME}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/cmake/${ZORV_GUI_NAME}Config.cmake
    ${PROJECT_BINARY_DIR}/cmake/${ZORV_GUI_NAME}ConfigVersion.cmake
    DESTINATION ${ZORV_CMAKE_DIR} COMPONENT dev)

# A .pc file names its prefix: it is filled in at install time, so that `cmake --install
# --prefix DIR` gives files that point into DIR, and a package build gives /usr.
function(zorv_install_pkgconfig source name component)
    set(ZORV_PC_PREFIX "@ZORV_PC_PREFIX@")
    set(template ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in)
    set(result ${PROJECT_BINARY_DIR}/pkgconfig/${component}/${name}.pc)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${source} ${template} @ONLY)
    install(CODE "
        set(ZORV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${template}\" \"${result}\" @ONLY)"
        COMPONENT ${component})
    install(FILES ${result} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${component})
endfunction()
zorv_install_pkgconfig(zorv10_gui.pc.in ${ZORV_GUI_NAME} dev)
zorv_install_pkgconfig(zorv10_sim.pc.in zorv10_sim sim)

# The Debian packages. Built against Qt 6, the library and development packages have names of
# their own; the simulated driver core's package is the same from either build.
set(ZORV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZORV_PACKAGING_DIR}/changelog)
# A new version comes with its changelog entry.
file(STRINGS ${ZORV_PACKAGING_DIR}/changelog ZORV_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZORV_CHANGELOG_TOP MATCHES "^zorv10-gui \\(${ZORV_DEB_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${ZORV_DEB_VERSION}")
endif()
# Compressed as Debian's policy has it: gzip -9, no name or time stamp, so that two builds agree.
function(zorv_gzip source result)
    execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${result} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${source} failed")
    endif()
endfunction()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
zorv_gzip(${ZORV_PACKAGING_DIR}/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
configure_file(${ZORV_PACKAGING_DIR}/zorv10-netdevice.1.in ${PROJECT_BINARY_DIR}/packaging/zorv10-netdevice.1 @ONLY)
zorv_gzip(${PROJECT_BINARY_DIR}/packaging/zorv10-netdevice.1 ${PROJECT_BINARY_DIR}/packaging/zorv10-netdevice.1.gz)

set(CPACK_PACKAGE_CONTACT "The zorv10_gui developers <zorv10-gui@zorv10.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zorv10.example/")

# The copyright file in the machine-readable format, made from LICENSE: its copyright line, and
# its terms as the licence's paragraph (each line indented, an empty one as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ZORV_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" found "${ZORV_LICENSE}")
set(ZORV_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${ZORV_LICENSE}" "Permission is hereby granted" start)
if(NOT found OR start EQUAL -1)
    message(FATAL_ERROR "LICENSE has no copyright line or no terms")
endif()
string(SUBSTRING "${ZORV_LICENSE}" ${start} -1 ZORV_LICENSE_TEXT)
string(STRIP "${ZORV_LICENSE_TEXT}" ZORV_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" ZORV_LICENSE_TEXT "${ZORV_LICENSE_TEXT}")
string(REPLACE "\n" "\n " ZORV_LICENSE_TEXT " ${ZORV_LICENSE_TEXT}")
configure_file(${ZORV_PACKAGING_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

# The library packages' symbols file: dpkg-gensymbols checks the library against it (nothing
# exported more or less) when the packages are made.
configure_file(${ZORV_PACKAGING_DIR}/libzorv10-gui.symbols.in ${PROJECT_BINARY_DIR}/packaging/${ZORV_DEB_LIB}.symbols @ONLY)

# The simulated core offers itself as the alternative of lowest priority for the standard
# driver core's place, so that the loader finds a core where no real one is installed, and
# never takes a real one's place. The alternative's name carries the multiarch triplet: each
# architecture's libraries have a place of their own.
set(ZORV_CORE_LINK /usr/${CMAKE_INSTALL_LIBDIR}/libzorv10.so)
set(ZORV_CORE_ALTERNATIVE libzorv10.so)
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/(.+)$")
    string(APPEND ZORV_CORE_ALTERNATIVE -${CMAKE_MATCH_1})
endif()
set(ZORV_CORE_SIM /usr/${ZORV_SIM_LIBDIR}/libzorv10.so)
foreach(script postinst prerm)
    configure_file(${ZORV_PACKAGING_DIR}/${ZORV_DEB_SIM}.${script}.in ${PROJECT_BINARY_DIR}/packaging/${ZORV_DEB_SIM}.${script} @ONLY)
endforeach()

foreach(pair "lib;${ZORV_DEB_LIB}" "dev;${ZORV_DEB_DEV}" "sim;${ZORV_DEB_SIM}")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/zorv10-netdevice.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT sim)

# zorv10-setup: its manual page, its bash completion, its copyright and changelog.
set(ZORV_DEB_SETUP zorv10-setup)
configure_file(${ZORV_PACKAGING_DIR}/zorv10-setup.1.in ${PROJECT_BINARY_DIR}/packaging/zorv10-setup.1 @ONLY)
zorv_gzip(${PROJECT_BINARY_DIR}/packaging/zorv10-setup.1 ${PROJECT_BINARY_DIR}/packaging/zorv10-setup.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/zorv10-setup.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT setup)
install(FILES ${ZORV_PACKAGING_DIR}/zorv10-setup.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zorv10-setup COMPONENT setup)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZORV_DEB_SETUP} COMPONENT setup)

set(CPACK_PACKAGE_NAME zorv10_gui)
set(CPACK_PACKAGE_VENDOR "The zorv10_gui developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORV_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE zorv10-gui)
# Each package's description below starts with its own summary line.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev sim setup)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library needs a driver core libzorv10.so, which no Debian package of a fixed name gives:
# dpkg-shlibdeps reads the simulated one to know its symbols, and the library packages depend on
# the virtual package that every driver core provides, the simulated one too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/sim)
set(ZORV_DEB_DRIVER libzorv10-driver)
# A shlibs file in each package with a public library; programs and libraries are stripped, their
# debugging information going into a -dbgsym package each.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# What this CPack cannot say itself is said after it has made the packages.
set(CPACK_ZORV_MULTIARCH_SAME ${ZORV_DEB_LIB} ${ZORV_DEB_DEV})
set(CPACK_ZORV_CONTROL_DIR ${PROJECT_BINARY_DIR}/packaging)
set(CPACK_ZORV_DEB_VERSION ${ZORV_DEB_VERSION})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianControl.cmake)

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${ZORV_DEB_LIB})
set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS ${ZORV_DEB_DRIVER})
set(CPACK_DEBIAN_LIB_DESCRIPTION "Driver properties dialog for fiscal cash registers (Qt ${ZORV_QT_MAJOR})
The library that point-of-sale programs call to let their user set up the
cash register driver: model, channel, device search, connection check,
device parameters. This is the library for programs built with Qt ${ZORV_QT_MAJOR}.")
# Qt's own texts in our dialogs (standard buttons, file dialogs) are Russian with its catalogue.
if(ZORV_QT_MAJOR EQUAL 5)
    set(CPACK_DEBIAN_LIB_PACKAGE_RECOMMENDS qttranslations5-l10n)
else()
    set(CPACK_DEBIAN_LIB_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ZORV_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ZORV_DEB_LIB} (= ${ZORV_DEB_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Driver properties dialog for fiscal cash registers (Qt ${ZORV_QT_MAJOR}, dev)
Headers, the CMake package ${ZORV_GUI_NAME} and the pkg-config file
${ZORV_GUI_NAME} for programs built with Qt ${ZORV_QT_MAJOR} that call the driver
properties dialog.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME ${ZORV_DEB_SIM})
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SIM_PACKAGE_PROVIDES ${ZORV_DEB_DRIVER})
set(CPACK_DEBIAN_SIM_DESCRIPTION "Simulated cash register driver core for testing hosts
A driver core libzorv10.so that answers from a world file instead of
hardware, with its header, the emulated network cash register
zorv10-netdevice, the world format and example worlds. It is installed in a
directory of its own and offered as the lowest-priority alternative for the
standard libzorv10.so: the loader finds it where no real driver core is
installed, and it never takes a real one's place.")

set(CPACK_DEBIAN_SETUP_PACKAGE_NAME ${ZORV_DEB_SETUP})
set(CPACK_DEBIAN_SETUP_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SETUP_PACKAGE_DEPENDS ${ZORV_DEB_DRIVER})
set(CPACK_DEBIAN_SETUP_DESCRIPTION "Set up fiscal cash registers from the command line
Does without a display what the driver properties dialog does: finds where
a cash register answers, checks the connection, and exports or imports the
device's parameters with the dialog's rules and file formats, so that
scripts and fleet tools can set up many tills the same way.")

include(CPack)
