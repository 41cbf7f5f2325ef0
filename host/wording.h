// The host's own messages in the component's two languages: diagnostics of
// the shell, the text of its commands and of the usage. --lang chooses one
// for both, French unless told otherwise, as the component itself.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tvhost {

enum class Lang { Fr, En };

enum class Msg {
  // The language.
  UnknownFunction,
  UnknownName,
  IsFunction,
  NoOverload,
  NoArguments,
  UnterminatedString,
  BadNumber,
  NumberTooLarge,
  UnexpectedCharacter,
  Unexpected,
  ExpectedValue,
  ExpectedRParen,
  ExpectedCommaOrRParen,
  NestedTooDeeply,
  ComparisonsDoNotChain,
  EndOfStatement,
  AString,
  CannotAssignConstant,
  NoValueToAssign,
  IntegerOverflow,
  DivisionByZero,
  CannotNegate,
  CannotAdd,
  CannotSubtract,
  CannotMultiply,
  CannotDivide,
  CannotCompare,
  NotATruthValue,
  // Calls.
  ArgumentOf,
  DoesNotFit32,
  OutOfCurrency,
  StringArgumentTooLong,
  ParameterCodeUnsupported,
  // Commands.
  HelpText,
  HelpUnknown,
  HelpOverloads,
  HelpErrors,
  HelpExample,
  HelpNoDescription,
  HelpConstant,
  NothingMatches,
  CommandTakesNoArgument,
  ScreenshotNeedsFile,
  ScreenshotFailed,
  ScreenshotNoDesktop,
  ScreenshotNoPng,
  ScreenshotEmpty,
  ScreenshotCannotWrite,
  ScreenshotOnWindows,
  // The program.
  CannotOpen,
  OptionNeedsValue,
  LangTakes,
  UnknownOption,
  NoInstance,
  Usage,
};

// The message in lang, "%1" to "%9" replaced by args in order.
std::string Say(Lang lang, Msg msg, std::initializer_list<std::string_view> args = {});

}  // namespace tvhost
