// The program stops with its stack unwound (Asyncify) and goes on when the page
// calls Module.resume(), synchronously: the resume returns at the next stop.
mergeInto(LibraryManager.library, {
  dravel_page_yield__deps: ['$Asyncify'],
  dravel_page_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.resume = wakeUp;
    });
  },
});
