// The program's stop in the build that the browser's stack switching suspends: the
// page's glue (page/page_program.mjs) puts an import of its own in its place when
// it instantiates the module, so only a page without that glue comes here.
mergeInto(LibraryManager.library, {
  dravel_page_yield: function () {
    throw new Error("the page's program stops only through page_program.mjs");
  },
});
