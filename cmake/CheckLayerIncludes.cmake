# Fails when a source of a Qt-free layer names Qt, or reaches another folder
# through "../" (which the per-layer include folders cannot see).
# -DLAYER=<name> -DSOURCES=<;-list> -DSTAMP=<file>
foreach(src IN LISTS SOURCES)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "[<\"](Q[A-Za-z]|qt|\\.\\./)")
      message(FATAL_ERROR "${src}: the ${LAYER} layer may not include this: ${line}")
    endif()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
