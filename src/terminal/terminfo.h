// What the terminal's terminfo entry says about erasing: whether the
// terminal erases with the current background colour (the bce capability).
#ifndef SPIRAL_TERMINAL_TERMINFO_H_
#define SPIRAL_TERMINAL_TERMINFO_H_

#include <optional>
#include <string_view>

namespace terminal {

// The bce flag of a compiled terminfo entry (either magic: 16- or 32-bit
// numbers); nullopt when entry is not one.
std::optional<bool> BackColourEraseIn(std::string_view entry);

// Whether the entry for term says bce, looked up where terminfo entries live:
// $TERMINFO, ~/.terminfo, the directories of $TERMINFO_DIRS, then
// /etc/terminfo, /lib/terminfo and /usr/share/terminfo. False when term is
// null, empty or no plain name, or has no entry.
bool TermHasBackColourErase(const char* term);

// Whether the terminal fills erased cells with the current background
// colour: its entry for term says bce, or it is tmux, which does although
// its entries (tmux*, and screen* inside tmux) do not say so. GNU screen
// erases with the default background, as its entries say. in_tmux and
// in_screen: the program runs under tmux ($TMUX) or GNU screen ($STY); with
// both, which one is nearer is not known, and screen* is taken as screen.
bool ErasesWithCurrentBackground(const char* term, bool in_tmux, bool in_screen);

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINFO_H_
