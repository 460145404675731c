#include "screen/screen_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "console/cp866.h"

namespace screen {
namespace {

std::uint8_t Cp(std::string_view utf8_character) {
  return static_cast<std::uint8_t>(console::ToCp866(utf8_character).at(0));
}

// Columns first..last of console row y of a picture, as UTF-8.
std::string Cells(const StoredPicture& picture, int first, int last, int y) {
  std::string bytes;
  for (int x = first; x <= last; ++x) bytes.push_back(static_cast<char>(StoredChar(picture, x, y)));
  return console::FromCp866(bytes);
}

struct Anchor {
  const char* name;
  const StoredPicture& (*picture)();
  int left, top, width, height;
};

const Anchor kAnchors[] = {
    {"Banner1", Banner1, 15, 8, 53, 9},
    {"Banner2", Banner2, 19, 9, 42, 7},
    {"Banner3", Banner3, 9, 7, 64, 11},
    {"ChoiceBox", ChoiceBox, 20, 5, 40, 17},
    {"ParameterBox", ParameterBox, 25, 6, 30, 14},
    {"ToleranceStepBox", ToleranceStepBox, 25, 6, 30, 14},
    {"SearchScreen", SearchScreen, 4, 1, 74, 22},
    {"WhatNextBox", WhatNextBox, 20, 8, 40, 9},
    {"HelpBox", HelpBox, 10, 4, 62, 19},
};

TEST(ScreenStore, EveryPictureSitsAtItsAnchorWithRowsOfItsWidth) {
  int rows = 0;
  for (const Anchor& a : kAnchors) {
    SCOPED_TRACE(a.name);
    const StoredPicture& p = a.picture();
    EXPECT_EQ(p.left, a.left);
    EXPECT_EQ(p.top, a.top);
    EXPECT_EQ(p.width, a.width);
    EXPECT_EQ(p.height, a.height);
    // Rows of the picture's width and height are checked where the pictures
    // are written down (static_assert): a row of another length does not build.
    // Nothing may reach the bottom-right cell, whose write would scroll.
    EXPECT_LT(p.left + p.width - 1, 78);
    EXPECT_LT(p.top + p.height - 1, 23);
    rows += p.height;
  }
  EXPECT_EQ(rows, 122);
}

TEST(ScreenStore, EveryStoredCharacterHasItsCodePage866Byte) {
  // A character missing from the code page would have become "?"; the only
  // question marks are those of "Что дальше?" and "ЧТО ЭТО БЫЛО?" (twice).
  int question_marks = 0;
  for (const Anchor& a : kAnchors) {
    for (const std::string& row : a.picture().rows) {
      for (char ch : row) question_marks += ch == '?';
    }
  }
  EXPECT_EQ(question_marks, 3);
}

TEST(ScreenStore, CornersAndPlaceholdersAtConsoleCoordinates) {
  EXPECT_EQ(StoredChar(ChoiceBox(), 20, 5), Cp("╔"));
  EXPECT_EQ(StoredChar(ChoiceBox(), 59, 21), Cp("╝"));
  EXPECT_EQ(StoredChar(HelpBox(), 10, 4), Cp("╔"));
  EXPECT_EQ(StoredChar(HelpBox(), 71, 22), Cp("╝"));
  EXPECT_EQ(StoredChar(SearchScreen(), 4, 1), Cp("█"));
  EXPECT_EQ(StoredChar(SearchScreen(), 77, 22), Cp("╝"));
  EXPECT_EQ(StoredChar(WhatNextBox(), 59, 16), Cp("╝"));

  std::set<std::pair<int, int>> hashes;
  for (int y = 6; y <= 19; ++y) {
    for (int x = 25; x <= 54; ++x) {
      if (StoredChar(ParameterBox(), x, y) == '#') hashes.insert({x, y});
      EXPECT_NE(StoredChar(ToleranceStepBox(), x, y), '#') << x << "," << y;
    }
  }
  EXPECT_EQ(hashes, (std::set<std::pair<int, int>>{{47, 6}, {49, 8}}));
  EXPECT_EQ(Cells(ParameterBox(), 25, 54, 6), "╔═════ Параметры для x# ═════╗");
  EXPECT_EQ(Cells(ParameterBox(), 25, 54, 8), "║  Введите пределы для x#:   ║");
}

TEST(ScreenStore, FieldsAreExactlyTheListedRunsOfBlocks) {
  using Runs = std::set<std::pair<int, int>>;
  auto blocks = [](const StoredPicture& p) {
    Runs cells;
    for (int y = p.top; y < p.top + p.height; ++y) {
      for (int x = p.left; x < p.left + p.width; ++x) {
        if (StoredChar(p, x, y) == Cp("█")) cells.insert({x, y});
      }
    }
    return cells;
  };
  auto run = [](Runs& cells, int row, int first, int last) {
    for (int x = first; x <= last; ++x) cells.insert({x, row});
  };

  Runs dialog_fields;
  run(dialog_fields, 13, 31, 48);
  run(dialog_fields, 17, 31, 48);
  EXPECT_EQ(blocks(ParameterBox()), dialog_fields);
  EXPECT_EQ(blocks(ToleranceStepBox()), dialog_fields);

  Runs panel;
  for (int row : {9, 10, 13, 14, 17, 18}) run(panel, row, 9, 26);
  run(panel, 21, 7, 25);
  run(panel, 10, 31, 48);
  run(panel, 15, 31, 48);
  run(panel, 20, 34, 44);
  for (int row : {8, 10, 12, 14}) run(panel, row, 58, 75);
  for (int row = 1; row <= 4; ++row) {
    run(panel, row, 4, 22);
    run(panel, row, 59, 77);
  }
  EXPECT_EQ(blocks(SearchScreen()), panel);

  EXPECT_EQ(Cells(SearchScreen(), 57, 71, 18), "0h:00m:00s:00ms");
  // The panel rewrites the digit of the coordinate in both labels.
  EXPECT_EQ(Cells(SearchScreen(), 34, 45, 6), "Поиск по x1:");
  EXPECT_EQ(Cells(SearchScreen(), 30, 49, 8), "Текущее значение x1:");
  EXPECT_EQ(StoredChar(SearchScreen(), 44, 6), '1');
  EXPECT_EQ(StoredChar(SearchScreen(), 48, 8), '1');
}

// The SearchScreen shows the chosen formula through its runs of "#": column c
// takes the ChoiceBox's cell one column to the left.
TEST(ScreenStore, FormulaRunsHoldEveryNumeratorAndDenominator) {
  for (int y = 1; y <= 22; ++y) {
    for (int x = 4; x <= 77; ++x) {
      const bool in_run = (y == 2 && x >= 36 && x <= 52) || (y == 4 && x >= 34 && x <= 54);
      EXPECT_EQ(StoredChar(SearchScreen(), x, y) == '#', in_run) << x << "," << y;
    }
  }
  for (int f = 1; f <= 3; ++f) {
    for (int row : {5 * f + 2, 5 * f + 4}) {
      const int first = row == 5 * f + 2 ? 36 : 34;
      const int last = row == 5 * f + 2 ? 52 : 54;
      // Between the frames, everything outside the run is blank.
      for (int x = 21; x <= 58; ++x) {
        if (x + 1 < first || x + 1 > last) {
          EXPECT_EQ(StoredChar(ChoiceBox(), x, row), ' ') << f;
        }
      }
    }
  }
  auto formula = [](int f, int search_row, int first, int last) {
    return Cells(ChoiceBox(), first - 1, last - 1, search_row + 5 * f);
  };
  EXPECT_EQ(formula(3, 4, 34, 54), "x1*x2 + x2*x3 + x1*x3");
  EXPECT_EQ(formula(2, 2, 36, 52), "  x1 + x2 + x3   ");
  // The menu and the search screen show the three functions by these texts.
  const char* const kFormulas[3][2] = {
      {"exp(x1 + x2 + x3)", "  x1 * x2^2 * x3^3   "},
      {"  x1 + x2 + x3   ", "    x1 * x2 * x3     "},
      {"exp(x1 * x2 * x3)", "x1*x2 + x2*x3 + x1*x3"},
  };
  for (int f = 1; f <= 3; ++f) {
    EXPECT_EQ(formula(f, 2, 36, 52), kFormulas[f - 1][0]) << f;
    EXPECT_EQ(formula(f, 4, 34, 54), kFormulas[f - 1][1]) << f;
  }
}

TEST(ScreenStore, MenuItemAreasHoldNoFrameCharacters) {
  auto clean = [](const StoredPicture& p, int y) {
    for (int x = 23; x <= 56; ++x) {
      // The fraction bar "─" is text here; frames and blocks would not be.
      std::uint8_t ch = StoredChar(p, x, y);
      if (ch >= 176 && ch <= 223 && ch != Cp("─")) return false;
    }
    return true;
  };
  for (int y = 7; y <= 19; ++y) EXPECT_TRUE(clean(ChoiceBox(), y)) << y;
  for (int y : {10, 12, 14}) EXPECT_TRUE(clean(WhatNextBox(), y)) << y;
  EXPECT_EQ(Cells(WhatNextBox(), 23, 56, 10), "       Повторить ещё разок        ");
  EXPECT_EQ(Cells(ChoiceBox(), 23, 56, 8), "  f(x) = ───────────────────────  ");
}

TEST(ScreenStore, BlockBannersSpanTheirFullWidthInBlocksOnly) {
  for (const StoredPicture* p : {&Banner1(), &Banner2()}) {
    bool first_column = false, last_column = false, top = false, bottom = false;
    for (int y = p->top; y < p->top + p->height; ++y) {
      for (int x = p->left; x < p->left + p->width; ++x) {
        std::uint8_t ch = StoredChar(*p, x, y);
        ASSERT_TRUE(ch == ' ' || ch == Cp("█")) << x << "," << y;
        if (ch == ' ') continue;
        first_column |= x == p->left;
        last_column |= x == p->left + p->width - 1;
        top |= y == p->top;
        bottom |= y == p->top + p->height - 1;
      }
    }
    EXPECT_TRUE(first_column && last_column && top && bottom) << p->width;
  }
}

// Banner3: each large letter is made of its own letter, in its word's columns;
// capitals fill rows 1-9, small letters rows 4-9, the descender of "р" 10-11.
TEST(ScreenStore, NameBannerLettersKeepToTheirRowsAndColumns) {
  struct Extent {
    int top = 99, bottom = 0, left = 99, right = 0;
  };
  auto extents = [](int first, int last) {
    std::map<std::string, Extent> letters;
    for (int row = 1; row <= 11; ++row) {
      for (int column = first; column <= last; ++column) {
        std::uint8_t ch = StoredChar(Banner3(), column + 8, row + 6);
        if (ch == ' ') continue;
        Extent& e = letters[console::FromCp866(std::string(1, static_cast<char>(ch)))];
        e.top = std::min(e.top, row);
        e.bottom = std::max(e.bottom, row);
        e.left = std::min(e.left, column);
        e.right = std::max(e.right, column);
      }
    }
    return letters;
  };
  const auto surname = extents(1, 26);
  const auto first_name = extents(33, 64);
  const auto gap = extents(27, 32);
  EXPECT_TRUE(gap.empty());
  ASSERT_EQ(surname.size(), 5u);     // Т о р и к
  ASSERT_EQ(first_name.size(), 6u);  // В е л м а р
  auto rows = [](const std::map<std::string, Extent>& letters, const std::string& letter) {
    const Extent& e = letters.at(letter);
    return std::pair{e.top, e.bottom};
  };
  EXPECT_EQ(rows(surname, "Т"), std::pair(1, 9));
  EXPECT_EQ(rows(first_name, "В"), std::pair(1, 9));
  for (const char* small : {"о", "и", "к"}) EXPECT_EQ(rows(surname, small), std::pair(4, 9));
  for (const char* small : {"е", "л", "м", "а"})
    EXPECT_EQ(rows(first_name, small), std::pair(4, 9));
  EXPECT_EQ(rows(surname, "р"), std::pair(4, 11));
  EXPECT_EQ(rows(first_name, "р"), std::pair(4, 11));
  // Letters stand in reading order.
  auto in_order = [](const std::map<std::string, Extent>& letters,
                     std::initializer_list<const char*> word) {
    int previous_right = 0;
    for (const char* letter : word) {
      const Extent& e = letters.at(letter);
      if (e.left <= previous_right) return false;
      previous_right = e.right;
    }
    return true;
  };
  EXPECT_TRUE(in_order(surname, {"о", "р", "и", "к"}));
  EXPECT_TRUE(in_order(first_name, {"В", "е", "л", "м", "а", "р"}));
}

}  // namespace
}  // namespace screen
