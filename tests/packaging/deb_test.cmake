# The Debian package: cpack builds it, dpkg -x unpacks it into a temporary
# root, and the installed tool finds the moveable names in the share folder
# of its installation. Takes BUILD (the build tree), LEVELS and TMP.
file(REMOVE_RECURSE "${TMP}")
file(MAKE_DIRECTORY "${TMP}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B "${TMP}/out" --config "${BUILD}/CPackConfig.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${out}${err}")
endif()
file(GLOB debs "${TMP}/out/*.deb")
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -x ${debs} "${TMP}/root" RESULT_VARIABLE rc)
execute_process(COMMAND dpkg-deb -f ${debs} Package Depends OUTPUT_VARIABLE fields)
if(NOT rc EQUAL 0 OR NOT fields MATCHES "Package: halvesk")
  message(FATAL_ERROR "dpkg-deb: rc=${rc} ${fields}")
endif()
foreach(f usr/bin/halvesk usr/bin/halvesk-cli usr/share/halvesk/trresources.lst usr/share/halvesk/soundnames.lst usr/share/halvesk/effectnames.lst usr/share/halvesk/Readme.txt
          usr/share/applications/halvesk.desktop usr/share/mime/packages/halvesk.xml
          usr/share/icons/hicolor/scalable/apps/halvesk.svg)
  if(NOT EXISTS "${TMP}/root/${f}")
    message(FATAL_ERROR "missing from the package: ${f}")
  endif()
endforeach()
file(READ "${TMP}/root/usr/share/applications/halvesk.desktop" desktop)
if(NOT desktop MATCHES "Exec=halvesk %f" OR NOT desktop MATCHES "application/x-tomb-raider-tr2")
  message(FATAL_ERROR "desktop entry: ${desktop}")
endif()
if(EXISTS "${LEVELS}/tr2-test1.tr2")
  # Names come from trresources.lst: found in usr/share/halvesk, not beside
  # the program in usr/bin.
  execute_process(COMMAND "${TMP}/root/usr/bin/halvesk-cli" moveables "${LEVELS}/tr2-test1.tr2"
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Lara")
    message(FATAL_ERROR "installed halvesk-cli: rc=${rc} ${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${TMP}")
message(STATUS "package ok")
