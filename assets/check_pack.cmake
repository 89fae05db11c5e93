# Regenerates the pack into a scratch folder and fails unless it matches game/ and the icons in
# packaging/icons byte for byte.
file(REMOVE_RECURSE ${REGEN})
file(MAKE_DIRECTORY ${REGEN})
execute_process(COMMAND ${ARTGEN} ${ASSETS} ${REGEN}/game ${REGEN}/packaging
  RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
  message(FATAL_ERROR "fairway_artgen failed")
endif()

function(compare made_dir committed_dir name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${made_dir}/${name} ${committed_dir}/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${committed_dir}/${name} does not match its sources. Regenerate the pack.")
  endif()
endfunction()

# Only art/ and sound/: game/ also holds the high-score file at run time.
foreach(folder art sound)
  file(GLOB_RECURSE made RELATIVE ${REGEN}/game/${folder} ${REGEN}/game/${folder}/*)
  file(GLOB_RECURSE committed RELATIVE ${GAME}/${folder} ${GAME}/${folder}/*)
  list(SORT made)
  list(SORT committed)
  if(NOT made STREQUAL committed)
    message(FATAL_ERROR "game/${folder} holds other files than the sources make:\n"
      "made: ${made}\ncommitted: ${committed}\nRegenerate the pack.")
  endif()
  foreach(file ${made})
    compare(${REGEN}/game/${folder} ${GAME}/${folder} ${file})
  endforeach()
endforeach()

# packaging/icons may hold other files (hand-made sources); only the generated icons are checked.
file(GLOB made RELATIVE ${REGEN}/packaging/icons ${REGEN}/packaging/icons/*)
if(NOT made)
  message(FATAL_ERROR "fairway_artgen wrote no icons")
endif()
foreach(file ${made})
  compare(${REGEN}/packaging/icons ${PACKAGING}/icons ${file})
endforeach()
