# Saves frame FRAME of a headless show (Sound Blaster, 25 kHz) as SNAPSHOT:
#   cmake -DDRAVEL=... -DDATA_DIR=... -DFRAME=... -DSNAPSHOT=... -P snapshot.cmake
# Standard input and output are not the build's terminal, so the program runs
# with plain bytes and leaves the terminal alone; its words show only on failure.
math(EXPR esc_frame "${FRAME} + 1")
execute_process(
  COMMAND ${DRAVEL} --headless --keys 36 --data ${DATA_DIR} --esc-at ${esc_frame} --snap ${FRAME}:${SNAPSHOT}
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${SNAPSHOT})
  message(FATAL_ERROR "${DRAVEL} could not save frame ${FRAME} (status ${status}):\n${output}")
endif()
