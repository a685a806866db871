# vantrel_embed_assets(<target> <folder> <symbol> [DEPENDS <files>...])
#
# Makes the static library <target>: every file below <folder>, Brotli-compressed, in a table
# reached through `const vantrel::shell::AssetTable& <symbol>();`, declared in "<symbol>.h".
# A folder kept in the source tree is globbed for dependencies; a folder that another build
# step fills is not (its file names change from build to build): pass that step's output, a
# stamp file, as DEPENDS instead.
function(vantrel_embed_assets target folder symbol)
  cmake_parse_arguments(EMBED "" "" "DEPENDS" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(source ${out_dir}/${symbol}.cpp)
  set(header ${out_dir}/${symbol}.h)
  set(inputs ${EMBED_DEPENDS})
  if(NOT EMBED_DEPENDS)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND embed_assets ${folder} ${source} ${header} ${symbol}
    DEPENDS embed_assets ${inputs}
    COMMENT "Embedding the assets of ${folder}"
    VERBATIM)
  add_library(${target} STATIC ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
  target_link_libraries(${target} PUBLIC vantrel_asset_table)
endfunction()
