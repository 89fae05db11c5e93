# No test reads or writes the player's own settings: every test of the folder that calls this
# gets a settings folder of its own below the build, so that none starts muted or scaled by the
# machine's settings or by another test. The end-to-end library makes a fresh one in its work
# folder as well.
function(fairway_private_settings)
  get_property(tests DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-settings/${test}")
  endforeach()
endfunction()
