/*
 * Holds the banners, boxes and screens as text, one string per console row, and hands each out as
 * a code page 866 picture with its place on the console. The texts are UTF-8 constants whose row
 * widths are checked while compiling. The first call of an accessor converts its picture and keeps
 * it in a static, and later calls return that same object. StoredChar then reads single cells by
 * console coordinates. The drawing code finds menu items, formulas and title rows by fixed
 * numbers, so moving a picture or a line in it means changing those numbers too.
 */
#include "screen/screen_store.h"

#include <array>
#include <string_view>

#include "console/cp866.h"

namespace screen {
namespace {

// Characters of a UTF-8 text. Every character of the pictures has a code
// page 866 byte, so this is also the width of the converted row.
constexpr int CharacterCount(std::string_view utf8) {
  int count = 0;
  for (char byte : utf8) {
    // Bytes of the form 10xxxxxx continue a character and are skipped: "ё" has two bytes and "█"
    // three, yet each counts once.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Runs at compile time in the static_asserts below. It also catches a missing row: an array with
// fewer initializers than N is filled up with empty views, whose width of 0 fails the test. A row
// too many does not compile in the first place.
template <std::size_t N>
constexpr bool EveryRowIsWide(const std::array<std::string_view, N>& rows, int width) {
  for (std::string_view row : rows) {
    if (CharacterCount(row) != width) return false;
  }
  return true;
}

// The banners are drawings: "ТЕРВА" and "ТВ-201" in full blocks, the name in
// large letters each drawn with its own letter.
constexpr std::array<std::string_view, 9> kBanner1Rows = {
    "██████████  ████████  ████████   ████████      ███   ",
    "    ██      ██        ██     ██  ██     ██    ██ ██  ",
    "    ██      ██        ██     ██  ██     ██   ██   ██ ",
    "    ██      ██        ██     ██  ██    ██   ██     ██",
    "    ██      ███████   ████████   ███████    ██     ██",
    "    ██      ██        ██         ██    ██   █████████",
    "    ██      ██        ██         ██     ██  ██     ██",
    "    ██      ██        ██         ██     ██  ██     ██",
    "    ██      ████████  ██         ████████   ██     ██",
};

// Two picture rows stand on each source line, the left one above the right one on the console; the
// seventh row is alone on the last line.
constexpr std::array<std::string_view, 7> kBanner2Rows = {
    "██████  █████          ████    ████    ██ ", "  ██    ██  ██        ██  ██  ██  ██  ███ ",
    "  ██    ██  ██            ██  ██  ██   ██ ", "  ██    █████   ████     ██   ██  ██   ██ ",
    "  ██    ██  ██          ██    ██  ██   ██ ", "  ██    ██  ██         ██     ██  ██   ██ ",
    "  ██    █████         ██████   ████   ████",
};

// The capitals are nine rows high; the two rows below them are the tails of the small "р" letters.
constexpr std::array<std::string_view, 11> kBanner3Rows = {
    "ТТТТТТТТТ                       ВВВВВ                           ",
    "    Т                           В    В                          ",
    "    Т                           В    В                          ",
    "    Т  оо  ррр  и  и к  к       В    В  ее    лл м   м  аа  ррр ",
    "    Т о  о р  р и  и к к        ВВВВВ  е  е  л л мм мм    а р  р",
    "    Т о  о р  р и ии кк         В    В ееее  л л м м м  ааа р  р",
    "    Т о  о р  р ии и кк         В    В е     л л м   м а  а р  р",
    "    Т о  о ррр  и  и к к        В    В е  е  л л м   м а  а ррр ",
    "    Т  оо  р    и  и к  к       ВВВВВ   ее  л  л м   м  ааа р   ",
    "           р                                                р   ",
    "           р                                                р   ",
};

// The boxes and screens, one line per console row.
// ChoiceBox, console rows 5-21.
constexpr std::array<std::string_view, 17> kChoiceBoxRows = {
    "╔══════════ Выберите функцию ══════════╗",  // 5
    "║                                      ║",  // 6
    "║              exp(x1 + x2 + x3)       ║",  // 7
    "║    f(x) = ───────────────────────    ║",  // 8
    "║              x1 * x2^2 * x3^3        ║",  // 9
    "║                                      ║",  // 10
    "║                                      ║",  // 11
    "║                x1 + x2 + x3          ║",  // 12
    "║    f(x) = ───────────────────────    ║",  // 13
    "║                x1 * x2 * x3          ║",  // 14
    "║                                      ║",  // 15
    "║                                      ║",  // 16
    "║              exp(x1 * x2 * x3)       ║",  // 17
    "║    f(x) = ───────────────────────    ║",  // 18
    "║            x1*x2 + x2*x3 + x1*x3     ║",  // 19
    "║                                      ║",  // 20
    "╚══════════════════════════════════════╝",  // 21
};

// ParameterBox, console rows 6-19.
constexpr std::array<std::string_view, 14> kParameterBoxRows = {
    "╔═════ Параметры для x# ═════╗",  // 6
    "║                            ║",  // 7
    "║  Введите пределы для x#:   ║",  // 8
    "║   (или ENTER для дефолтов) ║",  // 9
    "║                            ║",  // 10
    "║  Левый:                    ║",  // 11
    "║   ┌────────────────────┐   ║",  // 12
    "║   │ ██████████████████ │   ║",  // 13
    "║   └────────────────────┘   ║",  // 14
    "║  Правый:                   ║",  // 15
    "║   ┌────────────────────┐   ║",  // 16
    "║   │ ██████████████████ │   ║",  // 17
    "║   └────────────────────┘   ║",  // 18
    "╚════════════════════════════╝",  // 19
};

// ToleranceStepBox, console rows 6-19.
constexpr std::array<std::string_view, 14> kToleranceStepBoxRows = {
    "╔════ Погрешность и шаг ═════╗",  // 6
    "║                            ║",  // 7
    "║ Введите погрешность и шаг: ║",  // 8
    "║   (или ENTER для дефолтов) ║",  // 9
    "║                            ║",  // 10
    "║  Погрешность:              ║",  // 11
    "║   ┌────────────────────┐   ║",  // 12
    "║   │ ██████████████████ │   ║",  // 13
    "║   └────────────────────┘   ║",  // 14
    "║  Начальный шаг:            ║",  // 15
    "║   ┌────────────────────┐   ║",  // 16
    "║   │ ██████████████████ │   ║",  // 17
    "║   └────────────────────┘   ║",  // 18
    "╚════════════════════════════╝",  // 19
};

// SearchScreen, console rows 1-22.
constexpr std::array<std::string_view, 22> kSearchScreenRows = {
    "███████████████████╔══════════════════════════════════╗███████████████████",  // 1
    "███████████████████║            #################     ║███████████████████",  // 2
    "███████████████████║  f(x) = ───────────────────────  ║███████████████████",  // 3
    "███████████████████║          #####################   ║███████████████████",  // 4
    "╔══════════════════╩════╦══════════════════════╦══════╩══════════════════╗",  // 5
    "║        Данные:        ║     Поиск по x1:     ║   Найденные минимумы:   ║",  // 6
    "╟───────────────────────╫──────────────────────╫─────────────────────────╢",  // 7
    "║          x1:          ║ Текущее значение x1: ║ x1 = ██████████████████ ║",  // 8
    "║ от ██████████████████ ║                      ╟─────────────────────────╢",  // 9
    "║ до ██████████████████ ║  ██████████████████  ║ x2 = ██████████████████ ║",  // 10
    "╟───────────────────────╢                      ╟─────────────────────────╢",  // 11
    "║          x2:          ╟──────────────────────╢ x3 = ██████████████████ ║",  // 12
    "║ от ██████████████████ ║ Текущее приращение:  ╠═════════════════════════╣",  // 13
    "║ до ██████████████████ ║                      ║  y = ██████████████████ ║",  // 14
    "╟───────────────────────╢  ██████████████████  ╠═════════════════════════╣",  // 15
    "║          x3:          ║                      ║      Время поиска:      ║",  // 16
    "║ от ██████████████████ ╟──────────────────────╫─────────────────────────╢",  // 17
    "║ до ██████████████████ ║      Итераций:       ║     0h:00m:00s:00ms     ║",  // 18
    "╟───────────────────────╢                      ╠═════════════════════════╣",  // 19
    "║     Погрешность:      ║     ███████████      ║                         ║",  // 20
    "║  ███████████████████  ║                      ║                         ║",  // 21
    "╚═══════════════════════╩══════════════════════╩═════════════════════════╝",  // 22
};

// WhatNextBox, console rows 8-16.
constexpr std::array<std::string_view, 9> kWhatNextBoxRows = {
    "╔═════════════ Что дальше? ════════════╗",  // 8
    "║                                      ║",  // 9
    "║         Повторить ещё разок          ║",  // 10
    "║                                      ║",  // 11
    "║           Надоело - выход            ║",  // 12
    "║                                      ║",  // 13
    "║   ЧТО ЭТО БЫЛО? или Небольшой help   ║",  // 14
    "║                                      ║",  // 15
    "╚══════════════════════════════════════╝",  // 16
};

// HelpBox, console rows 4-22.
constexpr std::array<std::string_view, 19> kHelpBoxRows = {
    "╔═════════════ ЧТО ЭТО БЫЛО? или Небольшой help ═════════════╗",  // 4
    "║                                                            ║",  // 5
    "║  Для начала ответ на первый вопрос:                        ║",  // 6
    "║                                                            ║",  // 7
    "║    Это - курсовая  работа  студента I курса ТЕРВА  группы  ║",  // 8
    "║  ТВ-201  Торик  Велмар по программированию на тему 'Метод  ║",  // 9
    "║  спирального координатного спуска' (2001).                 ║",  // 10
    "║                                                            ║",  // 11
    "║                                                            ║",  // 12
    "║  А теперь небольшой help:                                  ║",  // 13
    "║                                                            ║",  // 14
    "║  - чтобы отключить все  эффекты, в качестве параметра ко-  ║",  // 15
    "║    мандной  строки следует ввести  'nocool' (при этом бы-  ║",  // 16
    "║    стродействие резко увеличивается)                       ║",  // 17
    "║  - если при вводе  параметров для переменных вместо ENTER  ║",  // 18
    "║    нажать CTRL+ENTER (при пустой строке), то _все_ значе-  ║",  // 19
    "║    ния принимаются по умолчанию                            ║",  // 20
    "║                                                            ║",  // 21
    "╚════════════════════════════════════════════════════════════╝",  // 22
};

// Each number here must equal the width that the same picture's accessor passes below, as 53 does
// for Banner1; nothing compares the two. Inside takes that width as the picture's right bound, so
// a shorter row would let StoredChar index past its end.
static_assert(EveryRowIsWide(kBanner1Rows, 53));
static_assert(EveryRowIsWide(kBanner2Rows, 42));
static_assert(EveryRowIsWide(kBanner3Rows, 64));
static_assert(EveryRowIsWide(kChoiceBoxRows, 40));
static_assert(EveryRowIsWide(kParameterBoxRows, 30));
static_assert(EveryRowIsWide(kToleranceStepBoxRows, 30));
static_assert(EveryRowIsWide(kSearchScreenRows, 74));
static_assert(EveryRowIsWide(kWhatNextBoxRows, 40));
static_assert(EveryRowIsWide(kHelpBoxRows, 62));

// Converts the rows to code page 866 once, on first use, and keeps them for
// the whole run.
template <std::size_t N>
class Picture {
 public:
  // The width counts characters, not UTF-8 bytes. The height is not passed but taken from N, so it
  // cannot disagree with the number of rows.
  Picture(int left, int top, int width, const std::array<std::string_view, N>& utf8_rows) {
    // One byte per character is what lets a console column serve as an index into the row; in the
    // UTF-8 text "║" alone takes three bytes.
    for (std::size_t k = 0; k < N; ++k) rows_[k] = console::ToCp866(utf8_rows[k]);
    // Has to follow the loop, since the picture is made from the converted rows.
    picture_ = StoredPicture{left, top, width, static_cast<int>(N), rows_};
  }
  // The reference is good for as long as this object exists, which for the statics below is until
  // the program ends.
  const StoredPicture& picture() const { return picture_; }

 private:
  std::array<std::string, N> rows_;
  StoredPicture picture_;
};

}  // namespace

// N is deduced from the row array, so the accessor names only the place and the width. Left 15 and
// width 53 give columns 15 to 67, with 14 columns free on the left and 13 on the right; the nine
// rows are 8 to 16.
const StoredPicture& Banner1() {
  static const Picture banner(15, 8, 53, kBanner1Rows);
  return banner.picture();
}

// Covers columns 19 to 60 and rows 9 to 15.
const StoredPicture& Banner2() {
  static const Picture banner(19, 9, 42, kBanner2Rows);
  return banner.picture();
}

// Covers columns 9 to 72, with eight columns free on either side, and rows 7 to 17.
const StoredPicture& Banner3() {
  static const Picture banner(9, 7, 64, kBanner3Rows);
  return banner.picture();
}

// Covers columns 20 to 59 and rows 5 to 21. Formula n must stay on rows 5n + 2 to 5n + 4, so 7 to
// 9 for the first: CellsOfMenuItem highlights those rows, and the search screen copies its formula
// from them. The left edge at 20 puts the items' first column, 23, at index 3 of a row, as
// DissolveArea expects.
const StoredPicture& ChoiceBox() {
  static const Picture box(20, 5, 40, kChoiceBoxRows);
  return box.picture();
}

// Serves x1, x2 and x3 alike: OpenBox replaces each "#" with the variable's digit. The top at row
// 6 is also the row that BoxInk treats as the title.
const StoredPicture& ParameterBox() {
  static const Picture box(25, 6, 30, kParameterBoxRows);
  return box.picture();
}

// Has the same place and size as the ParameterBox, columns 25 to 54 and rows 6 to 19, and its two
// entry fields are on the same rows, 13 and 17.
const StoredPicture& ToleranceStepBox() {
  static const Picture box(25, 6, 30, kToleranceStepBoxRows);
  return box.picture();
}

// Covers columns 4 to 77 and rows 1 to 22. The "#" runs on rows 2 and 4 are places for the
// formula's numerator and denominator; they are 17 and 21 characters long, enough for the longest
// of each. SearchScreenInk picks out rows 3 and 18 by number, so the fraction bar and the clock
// must stay there.
const StoredPicture& SearchScreen() {
  static const Picture screen(4, 1, 74, kSearchScreenRows);
  return screen.picture();
}

// Its three items are on rows 10, 12 and 14, which CellsOfMenuItem computes as 8 + 2 * item. The
// left edge is the ChoiceBox's, so both menus share columns 23 to 56.
const StoredPicture& WhatNextBox() {
  static const Picture box(20, 8, 40, kWhatNextBoxRows);
  return box.picture();
}

// Covers columns 10 to 71 and rows 4 to 22; HelpBoxInk takes row 4 for the title.
const StoredPicture& HelpBox() {
  static const Picture box(10, 4, 62, kHelpBoxRows);
  return box.picture();
}

// Takes console coordinates, counted from 1, and turns them into indices from 0. In the ChoiceBox
// at (20, 5), cell (35, 7) is character 15 of row 2, the "e" of "exp". The cell must lie inside
// the picture, because neither index is checked.
std::uint8_t StoredChar(const StoredPicture& picture, int x, int y) {
  const std::string& row = picture.rows[static_cast<std::size_t>(y - picture.top)];
  // Where char is signed, "═" would come out as -51 instead of 205 and match none of the ink
  // rules; the cast gives the code itself.
  return static_cast<std::uint8_t>(row[static_cast<std::size_t>(x - picture.left)]);
}

}  // namespace screen
