# Regenerates the pack into a scratch folder and fails unless it matches game/ byte for byte.
file(REMOVE_RECURSE ${REGEN})
file(MAKE_DIRECTORY ${REGEN})
execute_process(COMMAND ${ARTGEN} ${ASSETS} ${REGEN} RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
  message(FATAL_ERROR "fairway_artgen failed")
endif()

# Only art/ and sound/: game/ also holds the high-score file at run time.
foreach(folder art sound)
  file(GLOB_RECURSE made RELATIVE ${REGEN}/${folder} ${REGEN}/${folder}/*)
  file(GLOB_RECURSE committed RELATIVE ${GAME}/${folder} ${GAME}/${folder}/*)
  list(SORT made)
  list(SORT committed)
  if(NOT made STREQUAL committed)
    message(FATAL_ERROR "game/${folder} holds other files than the sources make:\n"
      "made: ${made}\ncommitted: ${committed}\nRegenerate the pack.")
  endif()
  foreach(file ${made})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${REGEN}/${folder}/${file} ${GAME}/${folder}/${file} RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      message(FATAL_ERROR "game/${folder}/${file} does not match its sources. Regenerate the pack.")
    endif()
  endforeach()
endforeach()
