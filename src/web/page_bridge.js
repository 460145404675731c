// The program's side of page_bridge.h, for emscripten's linker: each call is
// handed to the page's object (Module.spiralPage, see page/spiral_page.js),
// and the waits suspend the program until the page wakes it.
mergeInto(LibraryManager.library, {
  spiral_page_now: function () {
    return performance.now();
  },
  spiral_page_write: function (bytes, size) {
    // A copy: the terminal parses later, and the memory may change meanwhile.
    Module.spiralPage.write(HEAPU8.slice(bytes, bytes + size));
  },
  spiral_page_take_input: function (buffer, capacity) {
    var taken = Module.spiralPage.takeInput(capacity);
    HEAPU8.set(taken, buffer);
    return taken.length;
  },
  spiral_page_sleep_until: function (deadline) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.spiralPage.sleepUntil(deadline, wakeUp);
    });
  },
  spiral_page_wait_input: function (deadline) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.spiralPage.waitInput(deadline, wakeUp);
    });
  },
  spiral_page_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.spiralPage.yieldNow(wakeUp);
    });
  },
  spiral_page_tone: function (hertz) {
    Module.spiralPage.tone(hertz);
  },
  spiral_page_ended: function (code) {
    Module.spiralPage.ended(code);
  },
});
