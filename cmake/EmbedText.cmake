# Writes a text file into a header as a char array, so the program carries
# the file with it. -DINPUT=<file> -DOUTPUT=<header> -DNAME=<array name>
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Made from ${INPUT} by cmake/EmbedText.cmake; do not edit.\n"
  "#pragma once\n\n"
  "inline constexpr char ${NAME}[] = {\n${bytes}'\\0'};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
