# Writes the page's service worker from its template: the page's files (all in
# PAGE_DIR but the worker itself and the compressed copies), each with the SHA-256
# of its contents, and a version made from their names and contents.
#   cmake -DPAGE_DIR=DIR -DTEMPLATE=service_worker.js.in -P service_worker.cmake
file(GLOB files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(FILTER files EXCLUDE REGEX "^service_worker\\.js$|\\.(gz|br)$")
list(SORT files)
set(contents "")
set(quoted "")
foreach(file IN LISTS files)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  list(APPEND quoted "'${file}': '${hash}'")
endforeach()
string(SHA256 PAGE_VERSION "${contents}")
string(SUBSTRING ${PAGE_VERSION} 0 16 PAGE_VERSION)
list(JOIN quoted ", " PAGE_FILES)
configure_file(${TEMPLATE} ${PAGE_DIR}/service_worker.js @ONLY)
