# telvano_gzip(<file>): <file>.gz beside <file>, made at build time with
# gzip -9n: the best compression, as Debian wants for man pages and
# changelogs, and neither the file's name nor its time stored, so every
# build makes the same bytes.
include_guard(GLOBAL)
find_program(TELVANO_GZIP gzip REQUIRED)

function(telvano_gzip file)
  get_filename_component(name "${file}" NAME)
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${TELVANO_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()
