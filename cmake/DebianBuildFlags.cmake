# Debian's hardening, as dpkg-buildflags gives it to every package with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all: the stack protector, _FORTIFY_SOURCE=2,
# format checks, RELRO and BIND_NOW, and -g for the package's debugging
# symbols (split off into dalwick-dbgsym when the package is made). The
# build type's own optimisation (-O3 for Release) comes after and wins.
find_program(DALWICK_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # From the source folder, so -ffile-prefix-map maps its paths to ".".
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DALWICK_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_LDFLAGS}")
endforeach()
message(STATUS "Debian build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} | ${debian_LDFLAGS}")
