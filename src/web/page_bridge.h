// What the page (page_bridge.js) provides to the program. The waits return
// to the browser while they last (the program's stack is saved and restored
// around them), so that the page takes keys, draws and plays sound; every
// other call returns at once. Times are the page's monotonic clock
// (performance.now()), in milliseconds.
#ifndef SPIRAL_WEB_PAGE_BRIDGE_H_
#define SPIRAL_WEB_PAGE_BRIDGE_H_

extern "C" {

// The page's monotonic clock.
double spiral_page_now();
// Hands bytes to the page's terminal, as a terminal's output would get them.
void spiral_page_write(const char* bytes, int size);
// Moves up to capacity bytes that the keyboard sent since the last call into
// buffer (what a terminal's keyboard would send: UTF-8 text and escape
// sequences); returns their count.
int spiral_page_take_input(char* buffer, int capacity);
// Returns to the browser until the clock reaches deadline_ms.
void spiral_page_sleep_until(double deadline_ms);
// Returns to the browser until the keyboard has sent something or the clock
// reaches deadline_ms (never, when negative).
void spiral_page_wait_input(double deadline_ms);
// Returns to the browser for a moment: keys are taken and the terminal
// draws; for a program that computes and has no wait of its own.
void spiral_page_yield();
// Starts a continuous tone of that frequency (a new one takes over without
// a gap); 0 silences it.
void spiral_page_tone(int hertz);
// The program has ended with that exit code.
void spiral_page_ended(int code);
}

#endif  // SPIRAL_WEB_PAGE_BRIDGE_H_
