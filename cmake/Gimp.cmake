# The GIMP 2.10 plug-in on libnubaros, built when libgimp2.0-dev is there (scripts/setup.sh
# installs it), with its catalogues. The build folder holds it as installed, below gimp/: the
# plug-in in its folder under GIMP's plug-in folder, the catalogues under share/locale, so that
# the plug-in finds them there, in an unpacked package and installed alike.

option(NB_GIMP "Build the GIMP plug-in when libgimp2.0-dev is installed" ON)
if(NOT NB_GIMP OR NOT TARGET nubaros_lib)
  return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(GIMP QUIET IMPORTED_TARGET gimp-2.0 gimpui-2.0)
endif()
find_program(NB_MSGFMT msgfmt)
if(NOT GIMP_FOUND OR NOT NB_MSGFMT)
  message(STATUS "libgimp2.0-dev or msgfmt missing: no GIMP plug-in (scripts/setup.sh installs them)")
  return()
endif()

enable_language(C)
find_program(NB_CCACHE_C ccache)
if(NB_CCACHE_C AND NOT CMAKE_C_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${NB_CCACHE_C})
endif()

# Where GIMP looks for system plug-ins, below the prefix GIMP was installed to.
pkg_get_variable(NB_GIMP_PREFIX gimp-2.0 prefix)
pkg_get_variable(NB_GIMP_LIBDIR gimp-2.0 gimplibdir)
file(RELATIVE_PATH NB_GIMP_PLUGIN_DIR ${NB_GIMP_PREFIX} ${NB_GIMP_LIBDIR}/plug-ins)
set(NB_GIMP_STAGE ${PROJECT_BINARY_DIR}/gimp)
file(RELATIVE_PATH NB_GIMP_LOCALE_FROM_PLUGIN /${NB_GIMP_PLUGIN_DIR}/nubaros
  /${CMAKE_INSTALL_LOCALEDIR})

set(NB_GIMP_SOURCES
  src/gimp/dialog.c
  src/gimp/paint.c
  src/gimp/plugin.c
  src/gimp/values.c
)
add_executable(nubaros-gimp ${NB_GIMP_SOURCES})
set_target_properties(nubaros-gimp PROPERTIES OUTPUT_NAME nubaros C_STANDARD 11
  C_STANDARD_REQUIRED ON RUNTIME_OUTPUT_DIRECTORY ${NB_GIMP_STAGE}/${NB_GIMP_PLUGIN_DIR}/nubaros)
target_include_directories(nubaros-gimp PRIVATE src)
target_link_libraries(nubaros-gimp PRIVATE nubaros_lib PkgConfig::GIMP m)
target_compile_definitions(nubaros-gimp PRIVATE GETTEXT_PACKAGE="gimp-nubaros"
  NB_GIMP_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
  NB_GIMP_LOCALE_FROM_PLUGIN="${NB_GIMP_LOCALE_FROM_PLUGIN}")
install(TARGETS nubaros-gimp RUNTIME DESTINATION ${NB_GIMP_PLUGIN_DIR}/nubaros COMPONENT gimp)

# The catalogues, one .po file a language; the texts' own language is English.
set(NB_GIMP_LANGUAGES ja)
set(NB_GIMP_CATALOGUES)
foreach(language ${NB_GIMP_LANGUAGES})
  set(mo ${NB_GIMP_STAGE}/${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES/gimp-nubaros.mo)
  get_filename_component(folder ${mo} DIRECTORY)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${NB_MSGFMT} --check -o ${mo} ${PROJECT_SOURCE_DIR}/src/gimp/po/${language}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/src/gimp/po/${language}.po
    COMMENT "Compiling the GIMP plug-in's ${language} catalogue" VERBATIM)
  list(APPEND NB_GIMP_CATALOGUES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES
    COMPONENT gimp)
endforeach()
add_custom_target(nb_gimp_catalogues ALL DEPENDS ${NB_GIMP_CATALOGUES})
add_dependencies(nubaros-gimp nb_gimp_catalogues)

if(NB_TESTS AND NOT NB_SANITIZE)
  # GIMP itself, in batch mode; 77 means skipped (no GIMP on this machine).
  add_test(NAME gimp.plugin COMMAND ${PROJECT_SOURCE_DIR}/tests/gimp/gimp_test.sh
    $<TARGET_FILE:nubaros-gimp> $<TARGET_FILE:nubaros>)
  set_tests_properties(gimp.plugin PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  # GIMP with its window under Xvfb, for what only the window does: undo and Cancel.
  add_test(NAME gimp.window COMMAND ${PROJECT_SOURCE_DIR}/tests/gimp/gimp_ui_test.sh
    $<TARGET_FILE:nubaros-gimp>)
  set_tests_properties(gimp.window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
