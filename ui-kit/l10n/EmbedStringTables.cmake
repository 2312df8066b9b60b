# Writes OUTPUT, a C++ source holding the bytes of RESOURCES/<code>.lproj/Localizable.strings
# and of Localizable.stringsdict beside it for each code of LANGUAGES (comma-separated). A
# missing file is written as empty: the lookup then answers with the English key (or, for a
# missing plural table, with the strings table's text) instead of the build failing later.
string(REPLACE "," ";" codes "${LANGUAGES}")
set(body "// Generated from the string tables by EmbedStringTables.cmake. Do not edit.\n")
string(APPEND body "#include \"ui-kit/l10n/EmbeddedStringTables.h\"\n\nnamespace vintrel::l10n_detail {\nnamespace {\n")

# Appends to `body` an array NAME with the bytes of FILE and sets SIZE_VAR to its length.
function(embed_file name file size_var)
  set(hex "")
  set(size 0)
  if(EXISTS "${file}")
    file(READ "${file}" hex HEX)
    file(SIZE "${file}" size)
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
  # The trailing zero keeps the array non-empty for an empty table; it is not counted.
  string(APPEND body "const unsigned char ${name}[] = {\n  ${bytes}0x00};\n")
  set(body "${body}" PARENT_SCOPE)
  set(${size_var} ${size} PARENT_SCOPE)
endfunction()

set(entries "")
foreach(code IN LISTS codes)
  embed_file(table_${code} "${RESOURCES}/${code}.lproj/Localizable.strings" size)
  embed_file(plurals_${code} "${RESOURCES}/${code}.lproj/Localizable.stringsdict" plural_size)
  string(APPEND entries "    {\"${code}\", table_${code}, ${size}, plurals_${code}, ${plural_size}},\n")
endforeach()
list(LENGTH codes count)
string(APPEND body "}  // namespace\n\nconst EmbeddedStringTable kEmbeddedStringTables[] = {\n${entries}};\n")
string(APPEND body "const std::size_t kEmbeddedStringTableCount = ${count};\n\n}  // namespace vintrel::l10n_detail\n")
file(WRITE "${OUTPUT}" "${body}")
