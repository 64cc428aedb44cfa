# Writes a C++ header that holds files byte for byte as arrays, so that a program
# carries them inside itself.
#   cmake -DOUTPUT=header.h -DNAMESPACE=ns -DFILES="a.js;b.css" -P EmbedFiles.cmake
# Each file becomes `ns::a_js[]` and `ns::a_js_size`.
set(text "// Generated from ${FILES}; do not edit.\n#pragma once\n#include <cstddef>\nnamespace ${NAMESPACE} {\n")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER ${name} symbol)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  # One byte more than the file, so that an empty file still makes a valid array.
  string(APPEND text "inline const unsigned char ${symbol}[] = {\n${bytes}0};\n"
                     "inline const std::size_t ${symbol}_size = ${size};\n")
endforeach()
string(APPEND text "} // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT} "${text}")
