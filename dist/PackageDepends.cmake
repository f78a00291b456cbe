# Run by cpack on the tree it is about to package: the libraries its programs and modules
# link become the package's dependencies, as dpkg-shlibdeps names them. CPack's own scan
# would name the same, but would also make the package run ldconfig for the two modules,
# which are no system libraries but files of the program folder.
file(GLOB_RECURSE Files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(Objects)
foreach(File IN LISTS Files)
  if(NOT IS_SYMLINK "${File}")
    file(READ "${File}" Magic LIMIT 4 HEX)
    if(Magic STREQUAL "7f454c46")
      list(APPEND Objects "-e${File}")
    endif()
  endif()
endforeach()
if(NOT Objects)
  message(FATAL_ERROR "No program to package in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

# dpkg-shlibdeps wants a debian/control where it runs; an empty one does.
set(Work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${Work}/debian")
file(WRITE "${Work}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C dpkg-shlibdeps -O ${Objects}
  WORKING_DIRECTORY "${Work}"
  OUTPUT_VARIABLE Substitutions ERROR_VARIABLE Errors RESULT_VARIABLE Result)
file(REMOVE_RECURSE "${Work}")
if(NOT Result EQUAL 0 OR NOT Substitutions MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${Errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
