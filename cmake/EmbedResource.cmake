# Writes OUTPUT, a C++ source defining `std::string_view vintrel::<FUNCTION>()` over the bytes
# of INPUT, so a resource travels inside the binary whatever the working directory.
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=... -P EmbedResource.cmake
file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
set(body "// Generated from ${INPUT} by EmbedResource.cmake. Do not edit.\n")
string(APPEND body "#include <string_view>\n\nnamespace vintrel {\nnamespace {\n")
# The trailing zero keeps the array non-empty for an empty file; it is not counted.
string(APPEND body "const unsigned char bytes[] = {\n  ${bytes}0x00};\n}  // namespace\n\n")
string(APPEND body "std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(bytes), ${size}}; }\n\n")
string(APPEND body "}  // namespace vintrel\n")
file(WRITE "${OUTPUT}" "${body}")
