# Files installed beside the programs. The manual page and the completion are made from the
# built program's own `paint --help`, the PNG icons from the SVG, so nothing is written twice.

set(NB_APP_ID "org.example.nubaros" CACHE STRING
  "Software-centre id (reverse domain name of the project's web address)")
set(NB_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the program's licence")
# The date of this release: today, or SOURCE_DATE_EPOCH (scripts/package.sh: the last commit).
string(TIMESTAMP NB_RELEASE_DATE "%Y-%m-%d" UTC)
set(NB_GENERATED ${PROJECT_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${NB_GENERATED})

# The programs that make these files run on the build machine; without one, its files are
# left out and said so.
find_program(NB_HELP2MAN help2man)
find_program(NB_GZIP gzip)
find_program(NB_BASH bash)
find_program(NB_RSVG_CONVERT rsvg-convert)

# The manual page: help2man reads `nubaros paint --help` and `--version` (the window takes no
# options). It keeps the captions' Japanese only in a UTF-8 locale. gzip -n keeps the package
# the same from build to build.
if(NB_HELP2MAN AND NB_GZIP)
  set(NB_MAN ${NB_GENERATED}/nubaros.1)
  add_custom_command(OUTPUT ${NB_MAN}.gz
    COMMAND ${NB_HELP2MAN} --no-info --locale=C.UTF-8 --section=1
      "--name=turn photos into paintings, in a window or in batch"
      "--help-option=paint --help" "--version-option=paint --version"
      "--include=${PROJECT_SOURCE_DIR}/data/nubaros.h2m"
      --output=${NB_MAN} $<TARGET_FILE:nubaros>
    COMMAND ${NB_GZIP} -9nf ${NB_MAN}
    DEPENDS nubaros ${PROJECT_SOURCE_DIR}/data/nubaros.h2m
    COMMENT "Writing the manual page nubaros(1)" VERBATIM)
  add_custom_target(nb_manual ALL DEPENDS ${NB_MAN}.gz)
  install(FILES ${NB_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
else()
  message(STATUS "help2man or gzip missing: no manual page (scripts/setup.sh installs them)")
endif()

# bash completion, where bash-completion loads it on first use.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_get_variable(NB_COMPLETIONS_DIR bash-completion completionsdir)
endif()
if(NB_COMPLETIONS_DIR AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  file(RELATIVE_PATH NB_COMPLETIONS_DIR /usr ${NB_COMPLETIONS_DIR})
else()
  set(NB_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
if(NB_BASH)
  set(NB_COMPLETION ${NB_GENERATED}/nubaros.bash-completion)
  add_custom_command(OUTPUT ${NB_COMPLETION}
    COMMAND ${NB_BASH} ${PROJECT_SOURCE_DIR}/cmake/make_completion.sh $<TARGET_FILE:nubaros>
      ${PROJECT_SOURCE_DIR}/data/nubaros.bash-completion.in ${NB_COMPLETION}
    DEPENDS nubaros ${PROJECT_SOURCE_DIR}/cmake/make_completion.sh
      ${PROJECT_SOURCE_DIR}/data/nubaros.bash-completion.in
    COMMENT "Writing the bash completion of nubaros" VERBATIM)
  add_custom_target(nb_completion ALL DEPENDS ${NB_COMPLETION})
  install(FILES ${NB_COMPLETION} DESTINATION ${NB_COMPLETIONS_DIR} RENAME nubaros COMPONENT cli)
endif()

if(NB_WITH_QT)
  # The menu entry opens photos with the program.
  install(FILES data/nubaros.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT window)

  # lintian: what it warns about on purpose, and why.
  install(FILES data/nubaros.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME nubaros COMPONENT window)

  # The software-centre entry.
  configure_file(data/nubaros.metainfo.xml.in ${NB_GENERATED}/${NB_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${NB_GENERATED}/${NB_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)

  # The icon: the SVG, and PNGs for the menus and panels that want pixels.
  set(NB_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES data/nubaros.svg DESTINATION ${NB_ICONS}/scalable/apps COMPONENT window)
  if(NB_RSVG_CONVERT)
    set(NB_PNG_ICONS)
    foreach(size 16 22 24 32 48 64 128 256)
      set(png ${NB_GENERATED}/icons/${size}x${size}/nubaros.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${NB_GENERATED}/icons/${size}x${size}
        COMMAND ${NB_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
          --output=${png} ${PROJECT_SOURCE_DIR}/data/nubaros.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/data/nubaros.svg VERBATIM)
      list(APPEND NB_PNG_ICONS ${png})
      install(FILES ${png} DESTINATION ${NB_ICONS}/${size}x${size}/apps COMPONENT window)
    endforeach()
    add_custom_target(nb_icons ALL DEPENDS ${NB_PNG_ICONS})
  else()
    message(STATUS "rsvg-convert missing: the SVG icon only (scripts/setup.sh installs librsvg2-bin)")
  endif()
endif()
