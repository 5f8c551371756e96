# Runs one test binary in a freshly emptied HOME (passed as -DHOME=, -DCMD=).
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}/.config")
execute_process(COMMAND "${CMD}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CMD} failed: ${rc}")
endif()
