/*
 * Feeds argument lists to ParseCommandLine and compares the fields of the result. The first two
 * tests cover lines that lead to a run or a check: which arguments become names, and where --check
 * and --strict may stand. The third covers lines answered on the spot, with their status and
 * texts, including which answer wins when several apply. The last looks for phrases in the help
 * text, so that what they tell cannot drop out unnoticed.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

using Args = std::vector<std::string>;

// An empty command line and a lone "--" both leave names empty, the second because the marker
// itself is taken out.
TEST(CommandLineTest, NamesAreTheArgumentsThatAreNoOptions) {
  struct Case {
    Args args;
    Args names;
  } cases[] = {
      {{}, {}},
      {{"c:\\bbs\\my.cfg"}, {"c:\\bbs\\my.cfg"}},
      {{"-"}, {"-"}},  // a lone dash is a name
      // "--" ends the options: what follows is a name, whatever it begins with.
      {{"--", "-my.cfg"}, {"-my.cfg"}},
      {{"--", "--help"}, {"--help"}},
      {{"--"}, {}},
      {{"--", "--"}, {"--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine command = ParseCommandLine(c.args);
    // Answers carry no names either, so for the rows that expect none this check is what tells a
    // run from an answer.
    EXPECT_FALSE(command.answered);
    EXPECT_EQ(command.names, c.names);
  }
}

// The flags may stand before or after the name, but lose their meaning behind "--", where they are
// names themselves.
TEST(CommandLineTest, CheckAndStrictTakeTheNamesOfARun) {
  struct Case {
    Args args;
    bool check;
    bool strict;
    Args names;
  } cases[] = {
      {{"--check"}, true, false, {}},
      {{"--check", "my.cfg"}, true, false, {"my.cfg"}},
      {{"my.cfg", "--check"}, true, false, {"my.cfg"}},
      {{"--check", "--", "-my.cfg"}, true, false, {"-my.cfg"}},
      {{"--", "--check"}, false, false, {"--check"}},  // a name after "--"
      {{"my.cfg"}, false, false, {"my.cfg"}},
      {{"--strict"}, false, true, {}},
      {{"my.cfg", "--strict", "--check"}, true, true, {"my.cfg"}},
      {{"--", "--strict"}, false, false, {"--strict"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine command = ParseCommandLine(c.args);
    EXPECT_FALSE(command.answered);
    EXPECT_EQ(command.check, c.check);
    EXPECT_EQ(command.strict, c.strict);
    EXPECT_EQ(command.names, c.names);
  }
  // An option that is answered still answers.
  EXPECT_TRUE(ParseCommandLine({"--check", "--help"}).answered);
  EXPECT_TRUE(ParseCommandLine({"--strict", "--version"}).answered);
  // The unknown option still gives 2 although --check was accepted before it.
  EXPECT_EQ(ParseCommandLine({"--check", "-x"}).status, 2);
}

// Rows with two options or with surplus names pin down the order: an answering option stops the
// parse, so the count of names is reached only without one.
TEST(CommandLineTest, OptionsAreAnsweredWithoutARun) {
  struct Case {
    Args args;
    int status;
    const char* standard_output;  // its first line
    const char* standard_error;
  } cases[] = {
      {{"--help"}, 0, "Usage: selvan [--strict] [--] [CONFIGURATION-FILE]\n", ""},
      {{"-h"}, 0, "Usage: selvan [--strict] [--] [CONFIGURATION-FILE]\n", ""},
      {{"--version"}, 0, "selvan 1.0\n", ""},
      {{"-V"}, 0, "selvan 1.0\n", ""},
      {{"my.cfg", "-h"}, 0, "Usage: selvan [--strict] [--] [CONFIGURATION-FILE]\n", ""},
      {{"-x"}, 2, "", "selvan: unknown option '-x'\nTry 'selvan --help'.\n"},
      {{"-v"}, 2, "", "selvan: unknown option '-v'\nTry 'selvan --help'.\n"},
      {{"--verbose"}, 2, "", "selvan: unknown option '--verbose'\nTry 'selvan --help'.\n"},
      {{"-hV"}, 2, "", "selvan: unknown option '-hV'\nTry 'selvan --help'.\n"},
      // The first option decides.
      {{"-q", "--help"}, 2, "", "selvan: unknown option '-q'\nTry 'selvan --help'.\n"},
      {{"-V", "-q"}, 0, "selvan 1.0\n", ""},
      // One configuration at most, however the names came (a pattern the shell expanded); an
      // option that is answered still comes first.
      {{"a.cfg", "b.cfg"},
       2,
       "",
       "selvan: one configuration file at most (got 2)\nTry 'selvan --help'.\n"},
      {{"--check", "a.cfg", "--", "-b.cfg", "c.cfg"},
       2,
       "",
       "selvan: one configuration file at most (got 3)\nTry 'selvan --help'.\n"},
      {{"a.cfg", "--", "--", "-x"},
       2,
       "",
       "selvan: one configuration file at most (got 3)\nTry 'selvan --help'.\n"},
      {{"a.cfg", "b.cfg", "--help"}, 0, "Usage: selvan [--strict] [--] [CONFIGURATION-FILE]\n", ""},
      {{"a.cfg", "b.cfg", "-x"}, 2, "", "selvan: unknown option '-x'\nTry 'selvan --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine command = ParseCommandLine(c.args);
    EXPECT_TRUE(command.answered);
    EXPECT_EQ(command.status, c.status);
    // Cuts the output after its first newline, so the table need not repeat the help text. For
    // empty output find gives npos, and npos + 1 wraps to 0, so an empty string is compared.
    EXPECT_EQ(command.standard_output.substr(0, command.standard_output.find('\n') + 1),
              c.standard_output);
    EXPECT_EQ(command.standard_error, c.standard_error);
  }
}

TEST(CommandLineTest, HelpTellsTheOptionsAndTheDefaultConfiguration) {
  const std::string help = ParseCommandLine({"--help"}).standard_output;
  // A phrase must lie within one line of the help, since a newline in between would break the
  // match.
  for (const char* part :
       {"-h | --help", "-V | --version", "\"--\"", "two or more names are a usage error",
        "SELVAN.CFG", "NO_COLOR", "2 for an unknown option",
        "--check [--strict] [--] [CONFIGURATION-FILE]",
        "With --check: 0 when a run would succeed, 1 when it would stop", "With --strict",
        "not read as written", "each criterion", "warnings", "written out (\\x1B)",
        "a tab is a blank", "used whole", "locale", "(or + - |)", "terminal's colours"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace selvan
