/*
 * Runs the animated effects (boxes that open, pictures that fall like a curtain, areas that
 * dissolve into new colours) on a test console that records cells, tones and waits. Most tests
 * first fill the screen with a marker, so a cell the effect never wrote can be told from one it
 * wrote as a space. The on_wait callback runs at each wait of the effect and so sees the screen as
 * a finished step left it. Random effects are checked by replaying their draws on a second, fresh
 * console; that works only while replay and effect call Random equally often, in the same order
 * and with the same ranges.
 */
#include "screen/reveal_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screen/screen_store.h"
#include "support/test_console.h"

namespace screen {
namespace {

using console::kColumns;
using console::kRows;

using CellSet = std::set<std::pair<int, int>>;

// A cell counts as drawn once its marker is gone, so FillWithMarker must have run first. The set
// is cumulative: it holds what all steps so far have written, not just the latest one.
CellSet Drawn(const support::TestConsole& t) {
  CellSet cells;
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      if (!t.IsMarker(x, y)) cells.insert({x, y});
    }
  }
  return cells;
}

// Both bounds are inclusive, so (40, 41, 12, 12) is two cells. The loops nest the other way round
// from Drawn, which does not matter because sets compare by content.
CellSet Rectangle(int x1, int x2, int y1, int y2) {
  CellSet cells;
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) cells.insert({x, y});
  }
  return cells;
}

// Ink of every cell of a row as hex digits; "." where the character is a
// space, whose ink the effects leave as it happens to be.
std::string InkMap(const console::Screen& s, int row, int first, int last) {
  std::string map;
  for (int x = first; x <= last; ++x) {
    const console::Cell& c = s.at(x, row);
    // The ink indexes the digit string directly, so it must be 0-15: 7 is light grey, 9 light
    // blue, F white.
    map += c.ch == ' ' ? '.' : "0123456789ABCDEF"[c.ink];
  }
  return map;
}

// Checks rows top.. of the screen against the expected text and ink maps in
// columns first..last, and that those cells are on blue.
void ExpectBox(const support::TestConsole& t, int first, int last, int top,
               const std::vector<std::string>& text, const std::vector<std::string>& ink) {
  // The loop below indexes ink by the rows of text, so a length mismatch has to stop here. ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(text.size(), ink.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int row = top + static_cast<int>(k);
    EXPECT_EQ(t.Text(row, first, last), text[k]) << "row " << row;
    EXPECT_EQ(InkMap(t.screen, row, first, last), ink[k]) << "row " << row;
    // The background is checked on spaces too, although InkMap hides their ink.
    for (int x = first; x <= last; ++x) EXPECT_EQ(t.screen.at(x, row).background, 1);
  }
}

// Every cell outside the rectangle is a black space.
void ExpectBlackOutside(const console::Screen& s, int x1, int x2, int y1, int y2) {
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      // The rectangle's edges are inclusive and belong to the inside. Ink is not compared, since a
      // space shows none.
      if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
      EXPECT_EQ(s.at(x, y).ch, ' ') << x << "," << y;
      EXPECT_EQ(s.at(x, y).background, 0) << x << "," << y;
    }
  }
}

TEST(OpenBox, FirstStepsDrawTheCentreAndTheLastTheWholeScreenButItsEdge) {
  support::TestConsole t;
  t.FillWithMarker();
  std::vector<CellSet> after_step;
  std::vector<std::uint64_t> writes;
  // Taken after the marker fill, so that the fill's own writes do not count towards the first
  // step.
  std::uint64_t revision = t.screen.revision();
  t.backend.on_wait = [&](int) {
    after_step.push_back(Drawn(t));
    // The revision rises by one per cell written, so the difference is the number of writes in
    // this step, rewrites of the same cell included.
    writes.push_back(t.screen.revision() - revision);
    revision = t.screen.revision();
    EXPECT_TRUE(t.IsMarker(80, 25));  // never written, so never scrolled
  };
  OpenBox(t.console, Box::kChoice);
  // Needed before the fixed indexes 0, 1 and 39 below. One column is added on each side per step,
  // so step 40 reaches columns 1 to 80 from 40 and 41.
  ASSERT_EQ(after_step.size(), 40u);
  EXPECT_EQ(after_step[0], Rectangle(40, 41, 12, 12));
  EXPECT_EQ(after_step[1], Rectangle(39, 42, 12, 13));
  EXPECT_EQ(writes[0], 2u);
  // Eight writes for a rectangle of 4 x 2 cells: the second step draws the whole rectangle again,
  // the two cells of the first step included, and not just the six new ones.
  EXPECT_EQ(writes[1], 8u);
  // The last step covers columns 1-80 x rows 0-25 but writes neither column
  // 80 nor rows 0 and 25; the end fills those in.
  EXPECT_EQ(after_step[39], Rectangle(1, 79, 1, 24));
  // 79 x 24 = 1896 writes: the last step, too, redraws everything inside its limits.
  EXPECT_EQ(writes[39], 79u * 24u);
  // Both first cells lie in the box: blue, with the box's characters.
  for (int x : {40, 41}) {
    EXPECT_EQ(t.screen.at(x, 12).background, 1);
    EXPECT_EQ(t.screen.at(x, 12).ch, StoredChar(ChoiceBox(), x, 12));
  }
}

TEST(OpenBox, HumsFrom20To59HertzWithoutAGapThenFallsSilent) {
  support::TestConsole t;
  OpenBox(t.console, Box::kParameterX1);
  // The speaker is switched off once, at the end; in between each tone is replaced directly by the
  // next.
  EXPECT_EQ(t.backend.tone_offs(), 1);
  const auto& tones = t.backend.tones();
  ASSERT_EQ(tones.size(), 40u);
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(tones[k].hertz, 20 + k);
    EXPECT_EQ(tones[k].start_ms, 15 * k);
    // The end of tone k is the start of tone k + 1, which is what rules out a gap. The last one,
    // 59 Hz, runs from 585 to 600 ms, and that is the whole waiting time.
    EXPECT_EQ(tones[k].end_ms, 15 * (k + 1));
  }
  EXPECT_EQ(t.backend.waited_ms(), 600);
  // The state left for the caller: black background and the cursor at the start of row 25, not
  // inside the box.
  EXPECT_EQ(t.screen.background(), 0);
  EXPECT_EQ(t.screen.cursor_column(), 1);
  EXPECT_EQ(t.screen.cursor_row(), 25);
}

TEST(OpenBox, ParameterBoxForX2) {
  support::TestConsole t;
  t.FillWithMarker();
  OpenBox(t.console, Box::kParameterX2);
  ExpectBlackOutside(t.screen, 25, 54, 6, 19);
  // The box is 30 columns by 14 rows, one string per row in each list. The solid blocks have ink
  // 0, so the two input fields look black on the blue box.
  ExpectBox(t, 25, 54, 6,
            {
                "╔═════ Параметры для x2 ═════╗",
                "║                            ║",
                "║  Введите пределы для x2:   ║",
                "║   (или ENTER для дефолтов) ║",
                "║                            ║",
                "║  Левый:                    ║",
                "║   ┌────────────────────┐   ║",
                "║   │ ██████████████████ │   ║",
                "║   └────────────────────┘   ║",
                "║  Правый:                   ║",
                "║   ┌────────────────────┐   ║",
                "║   │ ██████████████████ │   ║",
                "║   └────────────────────┘   ║",
                "╚════════════════════════════╝",
            },
            {
                "999999.FFFFFFFFF.FFF.FF.999999",
                "9............................9",
                "9..7777777.7777777.777.777...9",
                "9...7777.77777.777.777777777.9",
                "9............................9",
                "9..777777....................9",
                "9...9999999999999999999999...9",
                "9...9.000000000000000000.9...9",
                "9...9999999999999999999999...9",
                "9..7777777...................9",
                "9...9999999999999999999999...9",
                "9...9.000000000000000000.9...9",
                "9...9999999999999999999999...9",
                "999999999999999999999999999999",
            });
  // A space keeps the ink of the cell drawn before it, the one above.
  EXPECT_EQ(t.screen.at(26, 7).ink, 9);
  // The cell above, (32, 6), is the first letter of the title, which is white; above (26, 7) is
  // the frame, hence 9 there. Drawing row by row instead of column by column would give other
  // inks.
  EXPECT_EQ(t.screen.at(32, 7).ink, 15);
}

// Each box number opens its own picture on blue, the ParameterBox with the
// digit of its variable in both "#" cells, and nothing else on the screen.
TEST(OpenBox, EachBoxNumberOpensItsPicture) {
  // The box is kept as a plain number because the trace prints it and the variable's digit is
  // computed from it.
  struct Case {
    int box;
    const StoredPicture& (*picture)();
    const char* title;
  };
  const Case cases[] = {
      {1, ChoiceBox, "╔══════════ Выберите функцию ══════════╗"},
      {2, ParameterBox, "╔═════ Параметры для x1 ═════╗"},
      {3, ParameterBox, "╔═════ Параметры для x2 ═════╗"},
      {4, ParameterBox, "╔═════ Параметры для x3 ═════╗"},
      {5, ToleranceStepBox, "╔════ Погрешность и шаг ═════╗"},
      {6, WhatNextBox, "╔═════════════ Что дальше? ════════════╗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // A new console for each case, so that no picture can pass thanks to cells left by the one
    // before.
    support::TestConsole t;
    t.FillWithMarker();
    OpenBox(t.console, static_cast<Box>(c.box));
    const StoredPicture& p = c.picture();
    // Last column and row, inclusive: a box from column 25 with width 30 ends at 54.
    const int right = p.left + p.width - 1;
    const int bottom = p.top + p.height - 1;
    ExpectBlackOutside(t.screen, p.left, right, p.top, bottom);
    EXPECT_EQ(t.Text(p.top, p.left, right), c.title);
    for (int y = p.top; y <= bottom; ++y) {
      for (int x = p.left; x <= right; ++x) {
        std::uint8_t expected = StoredChar(p, x, y);
        // Boxes 2, 3 and 4 belong to x1, x2 and x3, so the digit is one less than the box number:
        // box 3 expects '2'.
        if (expected == '#') expected = static_cast<std::uint8_t>('0' + c.box - 1);
        EXPECT_EQ(t.screen.at(x, y).ch, expected) << x << "," << y;
        EXPECT_EQ(t.screen.at(x, y).background, 1) << x << "," << y;
      }
    }
  }
}

// The parameter table's rows 1-4 open the boxes of x1-x3, then the box of
// the tolerance and the step.
TEST(OpenBox, ParameterDialogBoxOfEachRow) {
  EXPECT_EQ(ParameterDialogBox(1), Box::kParameterX1);
  EXPECT_EQ(ParameterDialogBox(2), Box::kParameterX2);
  EXPECT_EQ(ParameterDialogBox(3), Box::kParameterX3);
  EXPECT_EQ(ParameterDialogBox(4), Box::kToleranceStep);
}

// The map also fixes how mixed text is coloured: the title with its question mark is white, while
// the Latin "help" and the dash in the menu lines are light grey like the Russian words.
TEST(OpenBox, WhatNextBoxOnAnOtherwiseBlackScreen) {
  support::TestConsole t;
  t.FillWithMarker();
  OpenBox(t.console, Box::kWhatNext);
  ExpectBlackOutside(t.screen, 20, 59, 8, 16);
  ExpectBox(t, 20, 59, 8,
            {
                "╔═════════════ Что дальше? ════════════╗",
                "║                                      ║",
                "║         Повторить ещё разок          ║",
                "║                                      ║",
                "║           Надоело - выход            ║",
                "║                                      ║",
                "║   ЧТО ЭТО БЫЛО? или Небольшой help   ║",
                "║                                      ║",
                "╚══════════════════════════════════════╝",
            },
            {
                "99999999999999.FFF.FFFFFFF.9999999999999",
                "9......................................9",
                "9.........777777777.777.77777..........9",
                "9......................................9",
                "9...........7777777.7.77777............9",
                "9......................................9",
                "9...777.777.77777.777.777777777.7777...9",
                "9......................................9",
                "9999999999999999999999999999999999999999",
            });
}

// Row 6 lies directly under the frame and the title. If its spaces kept the ink from above, as in
// the ParameterBox, column 21 would be 9; the 7 shows that the ink is set for them.
TEST(OpenBox, ChoiceBoxShowsEveryNonRussianCharacterInLightGrey) {
  support::TestConsole t;
  OpenBox(t.console, Box::kChoice);
  EXPECT_EQ(InkMap(t.screen, 5, 20, 59), "99999999999.FFFFFFFF.FFFFFFF.99999999999");
  EXPECT_EQ(t.Text(7, 20, 59), "║              exp(x1 + x2 + x3)       ║");
  EXPECT_EQ(InkMap(t.screen, 7, 20, 59), "9..............777777.7.77.7.777.......9");
  EXPECT_EQ(InkMap(t.screen, 8, 20, 59), "9....7777.7.77777777777777777777777....9");
  // Here even the spaces get their ink: light grey, like the highlight's
  // un-highlight colours.
  for (int x = 21; x <= 58; ++x) EXPECT_EQ(t.screen.at(x, 6).ink, 7) << x;
}

// Replays the draws of a curtain on a console whose generator is in the same
// state: one fall of 1-3 rows per column per pass, in column order.
std::vector<std::array<int, kColumns + 1>> CurtainDepths() {
  // A fresh console starts with the same generator state as the one under test, provided nothing
  // has drawn from that one yet.
  support::TestConsole twin;
  std::vector<std::array<int, kColumns + 1>> passes;
  std::array<int, kColumns + 1> depth{};
  for (int k = 1; k <= 17; ++k) {
    // Random(3) gives 0 to 2, so a column falls 1 to 3 rows per pass and after 17 passes stands at
    // 17 to 51, possibly far below the screen. Index 0 is unused, because columns count from 1.
    // Swapping the two loops would hand the draws to the wrong columns.
    for (int c = 1; c <= kColumns; ++c) depth[c] += 1 + twin.console.Random(3);
    passes.push_back(depth);
  }
  return passes;
}

TEST(PresentPicture, EachColumnFallsByItsOwnDrawsAndRow25WaitsForTheCurtain) {
  struct Case {
    int picture;
    const StoredPicture& (*banner)();
    int background, ink;
  };
  for (const Case& b :
       {Case{1, Banner1, 1, 14}, Case{2, Banner2, 2, 10}, Case{3, Banner3, 3, 11}}) {
    SCOPED_TRACE(b.picture);
    // The same depths come out for each banner, because every replay and every console under test
    // starts afresh.
    const auto depths = CurtainDepths();
    support::TestConsole t;
    t.FillWithMarker();
    int pass = 0;
    bool some_reached_row_25 = false;
    t.backend.on_wait = [&](int) {
      // Runs once per pass. The increment comes before the messages are built, so they number the
      // passes from 1.
      const auto& depth = depths[static_cast<std::size_t>(pass++)];
      for (int c = 1; c <= kColumns; ++c) {
        for (int r = 1; r <= 24; ++r) {
          EXPECT_EQ(!t.IsMarker(c, r), r <= depth[c]) << "pass " << pass << " at " << c << "," << r;
        }
        // Row 25 is written only where a column has fallen that far, and never in column 80, since
        // writing the screen's last cell would scroll it.
        const bool row_25 = depth[c] >= 25 && c != 80;
        some_reached_row_25 |= row_25;
        EXPECT_EQ(!t.IsMarker(c, 25), row_25) << "pass " << pass << " column " << c;
      }
      // Rows 23-25 are cleared at the end even where no curtain reached.
      if (pass == 17) t.MarkRows(23, 25);
    };
    PresentPicture(t.console, static_cast<Picture>(b.picture), 1);
    EXPECT_EQ(pass, 17);
    // Without this, the row 25 check could pass although no column ever got there.
    EXPECT_TRUE(some_reached_row_25);
    // The banner in its ink on its background where the curtain reached it,
    // the background around it.
    const StoredPicture& p = b.banner();
    for (int r = 1; r <= 22; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        // A column may stop as high as row 17, so cells below its end can still hold the marker
        // and say nothing about the picture.
        if (t.IsMarker(c, r)) continue;
        const bool inside =
            c >= p.left && c < p.left + p.width && r >= p.top && r < p.top + p.height;
        EXPECT_EQ(t.screen.at(c, r).ch, inside ? StoredChar(p, c, r) : ' ');
        EXPECT_EQ(t.screen.at(c, r).background, b.background);
        // Outside the banner there are only spaces, whose ink is not laid down.
        if (inside) {
          EXPECT_EQ(t.screen.at(c, r).ink, b.ink);
        }
      }
    }
    // Rows 23-25 end cleared in the banner's background, (80, 25) included.
    for (int r = 23; r <= 25; ++r) {
      // The callback marked these rows again after the last pass, so spaces here can only come
      // from the final clearing.
      for (int c = 1; c <= kColumns; ++c) {
        EXPECT_EQ(t.screen.at(c, r).ch, ' ');
        EXPECT_EQ(t.screen.at(c, r).background, b.background);
      }
    }
    // The cursor ends in the last cell of the screen, with the banner's background still current.
    EXPECT_EQ(t.screen.cursor_column(), 80);
    EXPECT_EQ(t.screen.cursor_row(), 25);
    EXPECT_EQ(t.screen.background(), b.background);
  }
}

TEST(PresentPicture, PlaysSeventeenRisingTonesOf120Ms) {
  support::TestConsole t;
  PresentPicture(t.console, Picture::kHelp, 1);
  const auto& tones = t.backend.tones();
  ASSERT_EQ(tones.size(), 17u);
  for (int k = 0; k < 17; ++k) {
    // From 31 Hz in the first pass to 47 Hz in the seventeenth, one tone per pass.
    EXPECT_EQ(tones[k].hertz, 31 + k);
    EXPECT_EQ(tones[k].duration(), 120);
  }
  EXPECT_EQ(t.backend.waited_ms(), 17 * 120);
}

// Column of the first cell of a row whose text starts with the UTF-8 needle.
int Find(const support::TestConsole& t, int row, std::string_view needle) {
  // Text is cut at cell borders, so the needle is compared from the start of a whole character
  // even where one takes several bytes. Columns count from 1, which leaves 0 free to mean "not
  // found".
  for (int x = 1; x <= kColumns; ++x) {
    if (t.Text(row, x, kColumns).starts_with(needle)) return x;
  }
  return 0;
}

TEST(PresentPicture, SearchScreenShowsTheChosenFormulaInWhite) {
  support::TestConsole t;
  PresentPicture(t.console, Picture::kSearchScreen, 2);
  EXPECT_EQ(t.Text(2, 36, 52), "  x1 + x2 + x3   ");
  EXPECT_EQ(t.Text(4, 34, 54), "    x1 * x2 * x3     ");
  // One column right of where the menu shows the same formula.
  EXPECT_EQ(Find(t, 2, "x1 +"), 38);
  // Anchors the shift: the menu has its "x" in column 37, the search screen in 38.
  EXPECT_EQ(StoredChar(ChoiceBox(), 37, 12), 'x');
  EXPECT_EQ(StoredChar(ChoiceBox(), 37, 14), 'x');
  // The range covers the padding too: (36, 2) is a space and is white all the same.
  for (int x = 36; x <= 52; ++x) {
    EXPECT_EQ(t.screen.at(x, 2).ink, 15) << x;
    EXPECT_EQ(t.screen.at(x, 2).background, 1) << x;
  }
  for (int x = 34; x <= 54; ++x) EXPECT_EQ(t.screen.at(x, 4).ink, 15) << x;
}

TEST(PresentPicture, SearchScreenInkRule) {
  const auto depths = CurtainDepths();
  // Starts above the greatest possible depth, 3 x 17 = 51.
  int shallowest = 99;
  for (int c = 1; c <= kColumns; ++c) shallowest = std::min(shallowest, depths.back()[c]);
  // The checks below read cells down to row 22 without skipping markers, so each column must have
  // fallen at least that far. The draws guarantee only 17 rows, hence a stop here rather than
  // misleading failures later.
  ASSERT_GE(shallowest, 22) << "this generator leaves part of the screen undrawn";

  support::TestConsole t;
  t.FillWithMarker();
  PresentPicture(t.console, Picture::kSearchScreen, 3);
  struct Case {
    int x, y, ink;
  };
  // Many of the cells sit in pairs on either side of a change of ink, such as (22, 1) and (23, 1),
  // or the "h" in column 58 and the colon in 59.
  const Case cases[] = {
      {4, 1, 0},    {22, 1, 0},   {23, 1, 9},   {59, 4, 0},   {77, 4, 0},   // header blocks, frame
      {26, 3, 15},  {27, 3, 15},  {28, 3, 15},  {29, 3, 15},  {31, 3, 15},  // "f(x) ="
      {33, 3, 15},  {4, 5, 9},    {4, 7, 9},    {5, 7, 9},                  // bar, frames
      {13, 6, 7},   {19, 6, 7},   {15, 8, 7},   {16, 8, 7},  // "Данные:", "x1:"
      {54, 14, 7},  {56, 14, 9},  {9, 9, 0},    {26, 10, 0},  {44, 20, 0},  // "y =", fields
      {57, 18, 15}, {58, 18, 15}, {59, 18, 7},  {62, 18, 15},               // "0h:00m"
      {66, 18, 15}, {70, 18, 15}, {71, 18, 15}, {35, 18, 7},  // "s", "ms", "Итераций"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.screen.at(c.x, c.y).ink, c.ink) << c.x << "," << c.y;
    EXPECT_EQ(t.screen.at(c.x, c.y).background, 1) << c.x << "," << c.y;
  }
  EXPECT_EQ(t.Text(4, 34, 54), "x1*x2 + x2*x3 + x1*x3");
  EXPECT_EQ(t.Text(18, 57, 71), "0h:00m:00s:00ms");
  ExpectBlackOutside(t.screen, 4, 77, 1, 22);
}

TEST(PresentPicture, HelpBoxInkRule) {
  support::TestConsole t;
  PresentPicture(t.console, Picture::kHelp, 1);
  EXPECT_EQ(t.Text(4, 10, 71), "╔═════════════ ЧТО ЭТО БЫЛО? или Небольшой help ═════════════╗");
  struct Case {
    int x, y, ink;
  };
  // No check of the curtain's depth is needed here: the lowest cell is in row 15, and 17 passes of
  // at least one row each reach it in any case.
  const Case cases[] = {
      {10, 4, 9}, {25, 4, 15}, {37, 4, 15}, {67, 4, 9},  // frame, title, "?"
      {10, 9, 9}, {13, 9, 7},  {15, 9, 7},  {16, 9, 7},  // "ТВ-201" in grey
      {18, 9, 7}, {71, 15, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.screen.at(c.x, c.y).ink, c.ink) << c.x << "," << c.y;
    EXPECT_EQ(t.screen.at(c.x, c.y).background, 1) << c.x << "," << c.y;
  }
  EXPECT_EQ(t.screen.at(9, 4).background, 0);
  EXPECT_EQ(t.screen.at(72, 4).background, 0);
}

// Replays DissolveArea's random phase: the column is drawn before the row.
std::vector<std::pair<int, int>> DissolveDraws(int x1, int x2, int y1, int y2) {
  // Matches the console under test only while OpenBox, which runs there first, draws no random
  // numbers.
  support::TestConsole twin;
  std::vector<std::pair<int, int>> cells;
  for (int n = 0; n < 181; ++n) {
    // The width is inclusive: 23 + Random(34) gives 23 to 56. Column and row are drawn in separate
    // statements to fix their order, and the same cell may come up more than once.
    const int x = x1 + twin.console.Random(x2 - x1 + 1);
    const int y = y1 + twin.console.Random(y2 - y1 + 1);
    cells.push_back({x, y});
  }
  return cells;
}

TEST(DissolveArea, RandomCellsOneByOneThenTheWholeArea) {
  struct Case {
    int menu, y1, y2;
    const StoredPicture& (*box)();
  };
  for (const Case& c : {Case{2, 10, 10, WhatNextBox}, Case{1, 12, 14, ChoiceBox}}) {
    SCOPED_TRACE(c.menu);
    const auto draws = DissolveDraws(23, 56, c.y1, c.y2);
    support::TestConsole t;
    OpenBox(t.console, c.menu == 1 ? Box::kChoice : Box::kWhatNext);
    // A copy of the screen with the box open, against which the cells outside the area are
    // compared at the end.
    const console::Screen before = t.screen;
    std::size_t n = 0;
    // Set only after OpenBox, whose own waits of 15 ms would otherwise use up entries of draws.
    t.backend.on_wait = [&](int ms) {
      EXPECT_EQ(ms, 3);
      const auto [x, y] = draws[n++];
      // Looks at the newest cell alone, already recoloured but with its character unchanged. A
      // Cell lists ink before background (14, 2), whereas DissolveArea takes background before ink
      // (2, 14).
      EXPECT_EQ(t.screen.at(x, y), (console::Cell{StoredChar(c.box(), x, y), 14, 2})) << n;
    };
    DissolveArea(t.console, static_cast<Menu>(c.menu), 23, 56, c.y1, c.y2, 2, 14, 3);
    // One wait per random cell and none after them, so the second phase fills the rest of the area
    // at once.
    EXPECT_EQ(n, 181u);
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kColumns; ++x) {
        const bool inside = x >= 23 && x <= 56 && y >= c.y1 && y <= c.y2;
        const console::Cell expected =
            inside ? console::Cell{StoredChar(c.box(), x, y), 14, 2} : before.at(x, y);
        EXPECT_EQ(t.screen.at(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(DissolveArea, WithoutDelayBothPhasesRunAndNoTimePasses) {
  support::TestConsole t;
  OpenBox(t.console, Box::kWhatNext);
  // OpenBox has already waited 600 ms and written many cells, so both counters are compared with
  // their values from here.
  const std::int64_t waited = t.backend.waited_ms();
  const std::uint64_t revision = t.screen.revision();
  DissolveArea(t.console, Menu::kWhatNext, 23, 56, 12, 12, 4, 12, 0);
  EXPECT_EQ(t.backend.waited_ms(), waited);
  // 181 random writes, repeated cells included, then one for each of the 34 cells in columns 23 to
  // 56 of the single row.
  EXPECT_EQ(t.screen.revision() - revision, 181u + 34u);
  for (int x = 23; x <= 56; ++x) {
    EXPECT_EQ(t.screen.at(x, 12), (console::Cell{StoredChar(WhatNextBox(), x, 12), 12, 4})) << x;
  }
  // The colours of the dissolve stay current afterwards; a caller that prints next inherits them.
  EXPECT_EQ(t.screen.ink(), 12);
  EXPECT_EQ(t.screen.background(), 4);
}

}  // namespace
}  // namespace screen
