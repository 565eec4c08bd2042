# Debian packages, made by `cpack` (scripts/package.sh): nubaros-cli, the batch program
# alone (no Qt: for servers), and nubaros, the window, which needs nubaros-cli of the same
# version; libnubaros0, libnubaros-dev and python3-nubaros, the painter for other programs. Their libraries come from dpkg-shlibdeps, never from a list kept here; the window
# also needs Qt's Japanese translations, which no library links to.

set(NB_MAINTAINER "nubaros developers <nubaros@example.org>" CACHE STRING
  "Maintainer field of the packages: name <address>")
string(TIMESTAMP NB_BUILD_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)  # SOURCE_DATE_EPOCH when set

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nubaros)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${NB_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli lib dev)
if(NB_WITH_QT)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(TARGET nb_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
if(TARGET nubaros-gimp)
  list(APPEND CPACK_COMPONENTS_ALL gimp)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The one dependency between the two, as "nubaros-cli (= VERSION)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME nubaros-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "turn photos into paintings from the command line
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo, and saves the painting as
BMP or PNG.

This package holds the batch program, nubaros paint, which needs no display
and no Qt: it paints whole folders of photos on servers and the machines of
a cluster.")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libnubaros0)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# The shlibs file, so that programs built on it depend on it, and the ldconfig trigger.
file(WRITE ${PROJECT_BINARY_DIR}/data/lib/shlibs
  "libnubaros 0 libnubaros0 (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/data/lib/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/data/lib/shlibs ${PROJECT_BINARY_DIR}/data/lib/triggers)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIB_DESCRIPTION
  "turn photos into paintings from other programs (library)
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo.

This package holds libnubaros, which paints pixels held in memory or a
picture file with the options of the batch program, exactly as it paints
them, through a C interface.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libnubaros-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "turn photos into paintings from other programs (development files)
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo.

This package holds what programs that use libnubaros are built with: the
header nubaros/nubaros.h, which documents the interface, and the
pkg-config file nubaros.pc.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-nubaros)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS lib)
# dpkg-shlibdeps finds the module's libnubaros in the build; the dependency on it is the
# component's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
# The extension is built for this Python; NumPy is imported by the module.
if(TARGET nb_python)
  math(EXPR NB_PYTHON_NEXT "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${NB_PYTHON_NEXT}), python3-numpy")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "turn photos into paintings from Python
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo.

This package holds the Python 3 module nubaros: nubaros.paint takes a NumPy
array or a PIL image and returns the paintings as NumPy arrays, exactly as
the batch program saves them.")

# Debian's name for a GIMP plug-in; the plug-in needs GIMP itself, which no library says.
set(CPACK_DEBIAN_GIMP_PACKAGE_NAME gimp-nubaros)
set(CPACK_COMPONENT_GIMP_DEPENDS lib)
set(CPACK_DEBIAN_GIMP_PACKAGE_DEPENDS "gimp (>= 2.10)")
set(CPACK_DEBIAN_GIMP_PACKAGE_ENHANCES gimp)
set(CPACK_COMPONENT_GIMP_DESCRIPTION
  "turn photos into paintings in GIMP
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo.

This package holds the GIMP 2.10 plug-in (Filters > Artistic > nubaros
Painting): it paints a layer and adds the painting above it as a new
layer, in one undo step; scripts call it as plug-in-nubaros-paint.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME nubaros)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
  "turn photos into paintings in a window
nubaros draws a photograph as lines, paints its surfaces with a base fill
and random brush strokes that stop at the lines, or lets its automatic mode
do both with settings it derives from the photo. Its window shows the
painting grow on a sketch pad, with sliders for every setting.

This package holds the window, its menu entry and its icons; the batch
program comes with nubaros-cli.")

# Each package carries its copyright and changelog, as Debian asks.
set(NB_CHANGELOG ${PROJECT_BINARY_DIR}/data/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${NB_CHANGELOG} @ONLY)
if(NB_GZIP)
  add_custom_command(OUTPUT ${NB_CHANGELOG}.gz
    COMMAND ${NB_GZIP} -9nkf ${NB_CHANGELOG}
    DEPENDS ${NB_CHANGELOG} VERBATIM)
  add_custom_target(nb_changelog ALL DEPENDS ${NB_CHANGELOG}.gz)
  foreach(component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${component} upper)
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${NB_CHANGELOG}.gz
      DESTINATION ${doc} COMPONENT ${component})
  endforeach()
endif()

include(CPack)
