# Writes a C++ source that returns the page scripts as text, in the order given.
# Called by the build with -DOUTPUT=… -DSOURCE_DIR=… -DSCRIPTS=a.js,b.js.
string(REPLACE "," ";" SCRIPTS "${SCRIPTS}")
set(body "")
foreach(script IN LISTS SCRIPTS)
  file(READ "${SOURCE_DIR}/${script}" text)
  string(APPEND body "      R\"brvjs(${text})brvjs\",\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/platform/page-scripts; do not edit.
#include \"core/app_context.h\"

std::vector<std::string_view> brv::built_in_page_scripts() {
  return {
${body}  };
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
