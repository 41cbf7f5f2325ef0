// The host's messages, French and English side by side so that neither can
// lack one. See wording.h.
#include "wording.h"

#include <cstddef>

namespace tvhost {
namespace {

// Builds each host message from a table that holds a French and an English pattern under one
// identifier. Say scans the table for the identifier, takes the pattern of the requested language,
// then copies it byte by byte into a new string, putting the caller's arguments where "%1" to "%9"
// stand. The table is constant and no state survives a call, so calls need no particular order. A
// new message takes an enumerator in wording.h and a row here; an identifier without a row comes
// out as "?".
struct Text {
  // The rows are filled by position, so the order of these three fields is part of the table's
  // format: exchanging fr and en would still compile and would swap the two languages. The
  // identifier is matched by value, so rows need not follow the order of the enumeration.
  Msg id;
  // UTF-8, with accented letters written as hex escapes. Such an escape takes in every hex digit
  // after it, so a literal is closed and reopened when the next letter is one of a to f:
  // "\xC3\xA9" "e" gives é then e, while an unbroken "\xA9e" would be read as one value too large
  // for a char. An n or a t may follow directly, as in "\xC3\xAEne".
  const char* fr;
  // Must give each number the same meaning as the French pattern, since the caller passes one
  // argument list whichever language is chosen. The number picks the argument, so a translation
  // may place them in another order or repeat one, as HelpUnknown does with %1.
  const char* en;
};

// clang-format off
constexpr Text kTexts[] = {
  {Msg::UnknownFunction, "fonction inconnue %1", "unknown function %1"},
  {Msg::UnknownName, "nom inconnu %1", "unknown name %1"},
  {Msg::IsFunction, "%1 est une fonction : appelez-la avec ( )", "%1 is a function: call it with ( )"},
  {Msg::NoOverload, "%1 : aucune forme n'accepte %2", "%1: no overload takes %2"},
  {Msg::NoArguments, "aucun argument", "no arguments"},
  {Msg::UnterminatedString, "cha\xC3\xAEne non termin\xC3\xA9" "e", "unterminated string"},
  {Msg::BadNumber, "nombre mal form\xC3\xA9 %1", "bad number %1"},
  {Msg::NumberTooLarge, "nombre trop grand : %1", "number too large: %1"},
  {Msg::UnexpectedCharacter, "caract\xC3\xA8re inattendu %1", "unexpected character %1"},
  {Msg::Unexpected, "%1 inattendu", "unexpected %1"},
  {Msg::ExpectedValue, "valeur attendue au lieu de %1", "expected a value instead of %1"},
  {Msg::ExpectedRParen, "\")\" attendu au lieu de %1", "expected \")\" instead of %1"},
  {Msg::ExpectedCommaOrRParen, "\",\" ou \")\" attendu au lieu de %1",
   "expected \",\" or \")\" instead of %1"},
  {Msg::NestedTooDeeply, "expression trop imbriqu\xC3\xA9" "e", "expression nested too deeply"},
  {Msg::ComparisonsDoNotChain, "les comparaisons ne s'encha\xC3\xAEnent pas : reliez-les par ET",
   "comparisons do not chain: join them with AND"},
  {Msg::EndOfStatement, "fin d'instruction", "end of statement"},
  {Msg::AString, "cha\xC3\xAEne", "string"},
  {Msg::CannotAssignConstant, "la constante %1 ne peut pas \xC3\xAAtre affect\xC3\xA9" "e",
   "cannot assign to the constant %1"},
  {Msg::NoValueToAssign, "aucune valeur \xC3\xA0 affecter \xC3\xA0 %1", "no value to assign to %1"},
  {Msg::IntegerOverflow, "d\xC3\xA9passement de capacit\xC3\xA9 d'un entier", "integer overflow"},
  {Msg::DivisionByZero, "division par z\xC3\xA9ro", "division by zero"},
  {Msg::CannotNegate, "impossible de prendre l'oppos\xC3\xA9 d'%1", "cannot negate %1"},
  {Msg::CannotAdd, "impossible d'additionner %1 et %2", "cannot add %1 and %2"},
  {Msg::CannotSubtract, "impossible de soustraire %2 \xC3\xA0 %1", "cannot subtract %2 from %1"},
  {Msg::CannotMultiply, "impossible de multiplier %1 par %2", "cannot multiply %1 by %2"},
  {Msg::CannotDivide, "impossible de diviser %1 par %2", "cannot divide %1 by %2"},
  {Msg::CannotCompare, "impossible de comparer %1 et %2", "cannot compare %1 and %2"},
  {Msg::NotATruthValue, "%1 n'est pas une valeur logique", "%1 is not a truth value"},
  {Msg::ArgumentOf, "argument %1 de %2", "argument %1 of %2"},
  {Msg::DoesNotFit32, "%1 : %2 ne tient pas sur 32 bits", "%1: %2 does not fit in 32 bits"},
  {Msg::OutOfCurrency, "%1 : %2 sort des bornes du type Currency",
   "%1: %2 is out of the Currency range"},
  {Msg::StringArgumentTooLong, "argument cha\xC3\xAEne trop long", "string argument too long"},
  {Msg::ParameterCodeUnsupported, "%1 : le code de param\xC3\xA8tre %2 n'est pas pris en charge",
   "%1: parameter code %2 is not supported"},
  {Msg::HelpText,
   "Commandes :\n"
   "  help                 cette liste\n"
   "  help NOM             les noms d'une fonction, ses formes et ce qu'elle fait\n"
   "                       (ou la valeur d'une constante)\n"
   "  functions [MOTIF]    les fonctions dont le nom contient MOTIF (* et ? : jokers)\n"
   "  constants [MOTIF]    les constantes, de m\xC3\xAAme\n"
   "  screenshot FICHIER.png\n"
   "                       enregistre l'\xC3\xA9" "cran du bureau sans affichage, ses fen\xC3\xAAtres\n"
   "                       et le curseur\n"
   "  quit, exit, Ctrl-D   quitter (Ctrl-C abandonne la ligne en cours)\n"
   "Instructions : nom = expression, ou une expression dont la valeur s'affiche ;\n"
   "\";\" les s\xC3\xA9pare, \"//\" commence un commentaire. Tab compl\xC3\xA8te les noms.\n"
   "Op\xC3\xA9rateurs, du plus l\xC3\xA2" "che au plus serr\xC3\xA9 :\n"
   "  OU (OR), ET (AND), PAS (NOT), = <> < <= > >=, + -, * /, - unaire\n"
   "Valeurs : 42, 0x2A, 1.5, \"texte\" (\"\" pour un guillemet), Vrai, Faux\n",
   "Commands:\n"
   "  help                 this list\n"
   "  help NAME            a function's names, its overloads and what it does\n"
   "                       (or a constant's value)\n"
   "  functions [PATTERN]  the functions whose name holds PATTERN (* and ?: wildcards)\n"
   "  constants [PATTERN]  the constants, likewise\n"
   "  screenshot FILE.png  saves the headless desktop's screen, its windows and the\n"
   "                       cursor\n"
   "  quit, exit, Ctrl-D   leave (Ctrl-C abandons the current line)\n"
   "Statements: name = expression, or an expression whose value is printed;\n"
   "\";\" separates them, \"//\" starts a comment. Tab completes names.\n"
   "Operators, loosest first:\n"
   "  OR (OU), AND (ET), NOT (PAS), = <> < <= > >=, + -, * /, unary -\n"
   "Values: 42, 0x2A, 1.5, \"text\" (\"\" for a quote), True, False\n"},
  {Msg::HelpUnknown, "%1 : ni une fonction, ni une constante (essayez : functions %1)",
   "%1: neither a function nor a constant (try: functions %1)"},
  {Msg::HelpOverloads, "Formes (index \xC3\xA0 partir de 0) :", "Overloads (indexes from 0):"},
  {Msg::HelpErrors, "Erreurs : %1", "Errors: %1"},
  {Msg::HelpExample, "Exemple : %1", "Example: %1"},
  {Msg::HelpNoDescription, "(pas de description)", "(no description)"},
  {Msg::HelpConstant, "constante, valeur %1", "constant, value %1"},
  {Msg::NothingMatches, "rien ne correspond \xC3\xA0 %1", "nothing matches %1"},
  {Msg::CommandTakesNoArgument, "%1 ne prend pas d'argument", "%1 takes no argument"},
  {Msg::ScreenshotNeedsFile, "screenshot : indiquez un fichier .png",
   "screenshot: name a .png file"},
  {Msg::ScreenshotFailed, "screenshot : %1", "screenshot: %1"},
  {Msg::ScreenshotNoDesktop, "le composant n'a pas de bureau sans affichage \xC3\xA0 lire",
   "the component has no headless desktop to read"},
  {Msg::ScreenshotNoPng, "ce tvhost a \xC3\xA9t\xC3\xA9 construit sans libpng",
   "this tvhost was built without libpng"},
  {Msg::ScreenshotEmpty, "\xC3\xA9" "cran vide", "empty screen"},
  {Msg::ScreenshotCannotWrite, "%1 : impossible d'\xC3\xA9" "crire l'image (%2)",
   "%1: cannot write the image (%2)"},
  {Msg::ScreenshotOnWindows,
   "pas dans cette version : le composant Windows dessine sur le vrai \xC3\xA9" "cran",
   "not in this build: the Windows component draws on the real screen"},
  {Msg::CannotOpen, "impossible d'ouvrir %1 : %2", "cannot open %1: %2"},
  {Msg::OptionNeedsValue, "%1 attend %2", "%1 needs %2"},
  {Msg::LangTakes, "--lang prend fr ou en, pas %1", "--lang takes fr or en, not %1"},
  {Msg::UnknownOption, "option inconnue %1", "unknown option %1"},
  {Msg::NoInstance, "le composant a refus\xC3\xA9 de cr\xC3\xA9" "er une instance",
   "the component refused to create an instance"},
  {Msg::Usage,
   "usage : tvhost [options] [script.tl ... | -]\n"
   "  -e EXPR              ex\xC3\xA9" "cute les instructions EXPR (r\xC3\xA9p\xC3\xA9table)\n"
   "  -                    lit le script sur l'entr\xC3\xA9" "e standard\n"
   "  --component CHEMIN   le composant \xC3\xA0 charger (d\xC3\xA9" "faut : celui \xC3\xA0 c\xC3\xB4t\xC3\xA9 de tvhost)\n"
   "  --lang fr|en         langue des messages du composant et de tvhost (d\xC3\xA9" "faut fr)\n"
   "  --message-file CHEMIN  lit d'abord les messages du composant dans ce fichier\n"
   "  --strict             code de sortie 1 quand une fonction a \xC3\xA9" "chou\xC3\xA9\n"
   "  --echo               affiche chaque instruction avant sa valeur\n"
   "  --screenshot F.png   enregistre l'\xC3\xA9" "cran du bureau sans affichage en sortant\n"
   "  --progress           dessine l'avancement des longues op\xC3\xA9rations sur la sortie\n"
   "                       d'erreur m\xC3\xAAme quand ce n'est pas un terminal\n"
   "  --version            la version\n"
   "  -h, --help           ce texte\n"
   "Sans script ni -e, les instructions sont lues sur l'entr\xC3\xA9" "e standard (une invite\n"
   "avec \xC3\xA9" "dition de ligne quand c'est un terminal ; help y liste les commandes).\n"
   "Codes de sortie : 0 tout a r\xC3\xA9ussi ; 1 une instruction a \xC3\xA9" "chou\xC3\xA9 (erreur de\n"
   "tvhost, ou d'une fonction avec --strict) ; 2 mauvais usage, composant ou script\n"
   "introuvable.\n"
   "R\xC3\xA9glage : TVHOST_RATES=\"DKK=7.46,GBP=0.70,SEK=9.40\" donne les taux en euros des\n"
   "devises sans taux irr\xC3\xA9vocable (tout code de la table peut \xC3\xAAtre donn\xC3\xA9).\n",
   "usage: tvhost [options] [script.tl ... | -]\n"
   "  -e EXPR              run the statements EXPR (may be repeated)\n"
   "  -                    read the script from standard input\n"
   "  --component PATH     the component to load (default: the one beside tvhost)\n"
   "  --lang fr|en         language of the component's and tvhost's messages (default fr)\n"
   "  --message-file PATH  read the component's messages from this file first\n"
   "  --strict             exit with status 1 when a function failed\n"
   "  --echo               print each statement before its value\n"
   "  --screenshot F.png   save the headless desktop's screen at exit\n"
   "  --progress           draw the progress of long operations on standard error\n"
   "                       even when it is not a terminal\n"
   "  --version            the version\n"
   "  -h, --help           this text\n"
   "Without scripts or -e, statements are read from standard input (a prompt\n"
   "with line editing when it is a terminal; help there lists the commands).\n"
   "Exit status: 0 all went well; 1 a statement failed (a tvhost error, or a\n"
   "function's under --strict); 2 bad usage, component or script not found.\n"
   "Setting: TVHOST_RATES=\"DKK=7.46,GBP=0.70,SEK=9.40\" gives the euro rates of the\n"
   "currencies without an irrevocable one (any code of the table may be set).\n"},
};
// clang-format on

}  // namespace

// Makes one pass over the pattern and never rescans what it inserts, so an argument that itself
// contains "%2" appears unchanged. For example, English DoesNotFit32 with {"f", "x"} turns "%1: %2
// does not fit in 32 bits" into "f: x does not fit in 32 bits". The views in args need to stay
// valid only during the call, because their characters are copied into the returned string.
std::string Say(Lang lang, Msg msg, std::initializer_list<std::string_view> args) {
  // Stays in place when no row matches, so the loop below always has a terminated string to read,
  // never a null pointer.
  const char* pattern = "?";
  // A linear search that does not stop at a match: if two rows shared an identifier, the later one
  // would win. Any language other than Fr selects the English text.
  for (const Text& t : kTexts)
    if (t.id == msg) pattern = lang == Lang::Fr ? t.fr : t.en;
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    // Reading p[1] is valid even when "%" is the last character, as it is then the terminating NUL
    // and fails the range test. A "%" followed by anything but 1 to 9 is ordinary text. Only one
    // digit is read, so "%10" means argument 1 followed by a "0".
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      // Placeholders count from 1 and args from 0: "%1" gives k = 0 and "%9" gives k = 8.
      const size_t k = static_cast<size_t>(p[1] - '1');
      // A placeholder without a matching argument vanishes from the output: with one argument,
      // "%2" has k = 1, which is not below 1, and nothing is appended. Arguments that the pattern
      // does not mention are ignored. The element is reached through begin() because an
      // initializer_list has no subscript operator.
      if (k < args.size()) out += *(args.begin() + k);
      // Steps onto the digit; the loop's own increment then passes it, so neither character of the
      // placeholder is copied.
      ++p;
      continue;
    }
    // Copies single bytes, which keeps UTF-8 sequences whole: their bytes are all 0x80 or above
    // and cannot be mistaken for "%" or a digit.
    out += *p;
  }
  return out;
}

}  // namespace tvhost
