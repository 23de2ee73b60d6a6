# Puts a compressed copy beside each of the page's files (but the icon, a PNG and
# so compressed already), for a server that sends them as they are: FILE.gz
# always, FILE.br where Debian's brotli is installed.
#   cmake -DPAGE_DIR=DIR -P precompress.cmake
file(GLOB files ${PAGE_DIR}/*)
list(FILTER files EXCLUDE REGEX "\\.(gz|br|png)$")
find_program(BROTLI brotli)
foreach(file IN LISTS files)
  execute_process(COMMAND gzip -9 -n -k -f ${file} COMMAND_ERROR_IS_FATAL ANY)
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${file} COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(REMOVE ${file}.br)  # left by a build that had brotli
  endif()
endforeach()
