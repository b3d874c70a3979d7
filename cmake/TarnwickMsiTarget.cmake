# The `msi` target of the Windows build: build/windows/packages/
# tarnwick-VERSION-win32.msi, made by cmake/TarnwickMsi.cmake from what
# `cmake --install` puts in the .zip.
set(tarnwick_msi ${PROJECT_BINARY_DIR}/packages/tarnwick-${PROJECT_VERSION}-win32.msi)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${tarnwick_msi} -P ${CMAKE_CURRENT_LIST_DIR}/TarnwickMsi.cmake
  DEPENDS Tarnwick tarnwick-cli
  COMMENT "Making ${tarnwick_msi}"
  VERBATIM)
