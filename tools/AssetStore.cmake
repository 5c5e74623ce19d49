# brv_add_asset_store(<target> ROOTS <folder>=<prefix>... [UNCOMPRESSED] [ACCESSOR <name>])
#
# Packs every file under each <folder> into the static library <target>, which defines
# `const brv::AssetStore& brv::<name>()` (by default brv::embedded_asset_store()). A file's key is
# <prefix> followed by its path below <folder> with "/" separators; <prefix> starts and ends
# with "/" ("/", "/__automation/"). Files are stored as brotli streams, or as they are with
# UNCOMPRESSED. Adding or removing a file re-runs the configuration; changing one re-packs.
# The absolute roots are kept in the target property BRV_ASSET_ROOTS.
function(brv_add_asset_store target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "UNCOMPRESSED" "ACCESSOR" "ROOTS")
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_ROOTS)
    message(FATAL_ERROR "brv_add_asset_store(${target}): expected ROOTS <folder>=<prefix>... [UNCOMPRESSED] [ACCESSOR <name>]")
  endif()
  if(NOT ARG_ACCESSOR)
    set(ARG_ACCESSOR embedded_asset_store)
  endif()

  set(manifest "")
  set(files "")
  set(roots "")
  foreach(root IN LISTS ARG_ROOTS)
    if(NOT root MATCHES "^(.+)=(/([^/=]+/)*)$")
      message(FATAL_ERROR "brv_add_asset_store(${target}): \"${root}\" is not <folder>=<prefix> with a prefix that starts and ends with \"/\"")
    endif()
    set(prefix "${CMAKE_MATCH_2}")
    cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "brv_add_asset_store(${target}): the folder ${folder} does not exist")
    endif()
    file(GLOB_RECURSE root_files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${folder}/*")
    list(SORT root_files)
    foreach(file IN LISTS root_files)
      file(RELATIVE_PATH relative "${folder}" "${file}")
      string(APPEND manifest "${prefix}${relative}\t${file}\n")
    endforeach()
    list(APPEND files ${root_files})
    list(APPEND roots "${folder}=${prefix}")
  endforeach()

  # Rewritten only when the list changes, so that an unchanged list does not re-pack.
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(WRITE "${out}/manifest.tsv.new" "${manifest}")
  file(COPY_FILE "${out}/manifest.tsv.new" "${out}/manifest.tsv" ONLY_IF_DIFFERENT)

  string(MAKE_C_IDENTIFIER "${target}" name)
  set(mode "")
  if(ARG_UNCOMPRESSED)
    set(mode --uncompressed)
  endif()
  list(LENGTH files file_count)
  add_custom_command(
    OUTPUT "${out}/${name}.cpp" "${out}/${name}.S" "${out}/${name}.bin"
    COMMAND brv_asset_pack --manifest "${out}/manifest.tsv" --out-dir "${out}" --name ${name}
            --accessor ${ARG_ACCESSOR} ${mode}
    DEPENDS brv_asset_pack "${out}/manifest.tsv" ${files}
    COMMENT "Packing ${file_count} files into ${target}"
    VERBATIM)

  add_library(${target} STATIC "${out}/${name}.cpp" "${out}/${name}.S")
  # .incbin is invisible to dependency scanning.
  set_source_files_properties("${out}/${name}.S" PROPERTIES OBJECT_DEPENDS "${out}/${name}.bin")
  target_link_libraries(${target} PUBLIC brv_core)
  set_target_properties(${target} PROPERTIES BRV_ASSET_ROOTS "${roots}")
endfunction()
