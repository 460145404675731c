/*
 * Settles what must be known before a mode starts: whether to print a text or run, in which
 * language, and with what words. RequestOf judges the arguments and RussianMessages the locale
 * values; the answer of the second fits the flag that UsageText takes. Nothing here reads the
 * environment or prints: callers pass the values in and write the result out. The functions share
 * no changing state, so they may be called in any order.
 */
#include "driver/usage.h"

namespace driver {
namespace {

// The pieces join into one literal, so each row carries its own line end, the last one included.
// Options, key names and exit codes stand here as plain text that nothing ties to the code: a
// changed code, such as the 3 that the plain stages return after a numeric failure, must be
// changed here by hand.
constexpr std::string_view kUsageRussian =
    "Использование: spiral [nocool] [--trace=ФАЙЛ] [--plot=ФАЙЛ.svg]\n"
    "                      [--explain=ФАЙЛ.html]\n"
    "               spiral --help | -h | --version\n"
    "\n"
    "Ищет минимум одной из трёх функций x1, x2, x3 спиральным покоординатным\n"
    "спуском (программа для текстового экрана 80x25).\n"
    "\n"
    "Режимы:\n"
    "  spiral          с эффектами: рамки, анимация, звук; нужен терминал\n"
    "                  не меньше 80x25\n"
    "  spiral nocool   простые вопросы, поиск без показа, простой отчёт; ответы\n"
    "                  можно подать из файла: spiral nocool < ответы > отчёт.txt\n"
    "\n"
    "Параметры (в любом месте командной строки):\n"
    "  --trace=ФАЙЛ      события каждого поиска в ФАЙЛ (JSON Lines)\n"
    "  --plot=ФАЙЛ.svg   картинка каждого поиска (SVG): ФАЙЛ.svg, ФАЙЛ-2.svg, ...\n"
    "  --explain=ФАЙЛ.html  страница, показывающая поиск шаг за шагом (HTML)\n"
    "\n"
    "Клавиши:\n"
    "  стрелки, ENTER        выбор в меню\n"
    "  цифры, Backspace      ввод параметра; ENTER в пустом поле берёт значение\n"
    "                        по умолчанию\n"
    "  CTRL+ENTER или Ctrl+J все значения по умолчанию\n"
    "  любая клавиша         прерывает поиск\n"
    "  Ctrl+Z                приостанавливает программу (продолжить: fg)\n"
    "\n"
    "Коды завершения:\n"
    "  0  обычное завершение\n"
    "  1  ввод закончился там, где нужен ответ или клавиша\n"
    "  2  режим эффектов без терминала или при TERM=dumb (запустите spiral nocool)\n"
    "  3  поиск остановлен: число, которое нельзя сохранить\n"
    "  4  стандартный вывод не удалось записать\n"
    "  5  файл --trace=, --plot= или --explain= не удалось создать или записать\n"
    "  6  терминал не удалось настроить\n"
    "  7  внутренняя ошибка\n"
    "\n"
    "Окружение: COLORTERM=truecolor даёт точную палитру; NO_COLOR убирает цвета\n"
    "в режиме nocool; текст идёт в кодировке локали (UTF-8, KOI8-R, CP1251,\n"
    "CP866, ISO-8859-5).\n";

// Says the same as the Russian text, row group by row group; a change to one belongs in the other.
constexpr std::string_view kUsageEnglish =
    "Usage: spiral [nocool] [--trace=FILE] [--plot=FILE.svg]\n"
    "              [--explain=FILE.html]\n"
    "       spiral --help | -h | --version\n"
    "\n"
    "Finds the minimum of one of three functions of x1, x2, x3 by spiral\n"
    "coordinate descent (an 80x25 text-mode program in Russian).\n"
    "\n"
    "Modes:\n"
    "  spiral          effects: framed screens, animations, tones; needs a\n"
    "                  terminal of at least 80x25\n"
    "  spiral nocool   plain prompts, a silent search, a plain report; answers\n"
    "                  may be piped in: spiral nocool < answers > report.txt\n"
    "\n"
    "Options (anywhere on the command line):\n"
    "  --trace=FILE      every search's events into FILE (JSON Lines)\n"
    "  --plot=FILE.svg   a picture of each search (SVG): FILE.svg, FILE-2.svg, ...\n"
    "  --explain=FILE.html  a page that steps through each search (HTML)\n"
    "\n"
    "Keys:\n"
    "  arrows, Enter         choose in the menus\n"
    "  digits, Backspace     type a parameter; Enter on an empty field takes its\n"
    "                        default\n"
    "  Ctrl+Enter or Ctrl+J  take every default\n"
    "  any key               stops a search\n"
    "  Ctrl+Z                suspends the program (fg resumes it)\n"
    "\n"
    "Exit codes:\n"
    "  0  a normal end\n"
    "  1  standard input ended where an answer or a key was needed\n"
    "  2  the effects mode without a terminal or with TERM=dumb (use spiral nocool)\n"
    "  3  the search stopped on a number that cannot be stored\n"
    "  4  standard output could not be written\n"
    "  5  a file of --trace=, --plot= or --explain= could not be created or written\n"
    "  6  the terminal could not be set up\n"
    "  7  an internal error\n"
    "\n"
    "Environment: COLORTERM=truecolor gives the exact palette; NO_COLOR turns the\n"
    "colours of the nocool mode off; text goes out in the locale's character set\n"
    "(UTF-8, KOI8-R, CP1251, CP866, ISO-8859-5).\n";

}  // namespace

Request RequestOf(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return Request::kRun;
  // The empty case has returned above, because front() needs at least one element.
  const std::string_view first = arguments.front();
  if (first == "--help" || first == "-h") return Request::kUsage;
  if (first == "--version") return Request::kVersion;
  // Later parameters are not looked at, so "nocool --help" is a run.
  return Request::kRun;
}

bool RussianMessages(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // The first value that is set decides, even when it is not Russian: with lc_all empty,
    // lc_messages "en_US.UTF-8" and lang "ru_RU.UTF-8" the answer is false. The null test must
    // stay ahead of the dereference.
    if (value != nullptr && *value != '\0') return std::string_view(value).starts_with("ru");
  }
  // None of the three is set: the messages are in English.
  return false;
}

// The view points at a constant that lasts for the whole run, so callers may keep it.
std::string_view UsageText(bool russian) { return russian ? kUsageRussian : kUsageEnglish; }

// Begins with a std::string because two plain literals cannot be joined with +.
std::string VersionText() { return std::string("spiral ") + SPIRAL_VERSION + "\n"; }

}  // namespace driver
