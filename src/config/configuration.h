// Reading SELVAN.CFG (or the file named by the one command-line argument) into the settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_trace.h"
#include "config/configuration_warnings.h"
#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/string_tree.h"

namespace selvan {

// The configuration file name for these arguments (program name excluded): the one argument in
// upper case, or SELVAN.CFG with none (or several, which the command line refuses).
std::string ConfigurationFileName(const std::vector<std::string>& args);

// Every keyword a line can begin with, in the order a line is tried against them: the
// settings keywords, the output keywords (PHONE_2 before PHONE), the later keywords.
const std::vector<std::string_view>& ConfigurationKeywords();
// The settings keywords and the later keywords, in that order.
const std::vector<std::string_view>& SettingsKeywords();

// Handles one line that is not a comment, trimmed and matched upper-cased: the first keyword it
// begins with, settings keywords first, then output keywords in slot order with PHONE_2 before
// PHONE. Lines that begin with no keyword change nothing. Values are read upper-cased too, but
// for the name of the list, which keeps the case it is written in.
void ApplyConfigurationLine(std::string_view line, Settings& settings);

// The same for one line as read (comments and blank lines included), adding to `trace` what
// it did with the line; the next line number is the trace's line count plus one.
void ReadConfigurationLine(std::string_view line, Settings& settings, ConfigurationTrace& trace);

// What a strict reading looks for once every line is read: the warnings of the configuration
// (configuration_warnings.h), from the settings and what the reader noted of each line.
using WarningFinder = std::function<std::vector<ConfigurationWarning>(
    const Settings& settings, const ConfigurationTrace& trace)>;

// Reads the configuration with its progress line into `settings` (today's date from `today`)
// and, when a phone criterion is set, loads SELVAN.FON into `exchanges` (which is then
// loaded()). `trace`, when given, is told what was done with the file and each of its lines.
//
// With `strict` the lines are read by the recording reader (into `trace`, or a record of its
// own), and once they are all read the first warning that `strict` finds stops the reading,
// before the output fields are looked for and before SELVAN.FON.
Status ReadConfiguration(const std::vector<std::string>& args, const CalendarDate& today,
                         FileSystem& files, Console& console, Settings& settings,
                         StringTree& exchanges, ConfigurationTrace* trace = nullptr,
                         const WarningFinder& strict = nullptr);

// The OUTPUT_PATH that the configuration for these arguments sets, read as ReadConfiguration
// reads it but without a word on the console and without SELVAN.FON: the program looks ahead
// to see whether the list goes to standard output before it chooses its console. False when
// the file cannot be read (the run itself then says so).
[[nodiscard]] bool ReadOutputPath(const std::vector<std::string>& args, FileSystem& files,
                                  std::string& output_path);

}  // namespace selvan
