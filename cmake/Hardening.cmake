# The optimised build is hardened as Debian hardens its packages: C library calls whose buffer
# sizes the compiler knows are checked (fortification, which needs the optimiser), and the
# relocation table is read-only once every symbol is bound at start. Debug builds are left
# unoptimised, and the fuzz build has sanitizers of its own.
if(NOT VINTREL_BUILD_FUZZ)
  set(_vintrel_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_definitions("$<${_vintrel_optimised}:_FORTIFY_SOURCE=2>")
  add_link_options("$<${_vintrel_optimised}:LINKER:-z,relro,-z,now>")
  unset(_vintrel_optimised)
endif()
