/*
 * Checks how a failure is worded and in which order a status keeps several of them. The first test
 * compares finished messages with literal text, with and without a line number. The second chains
 * statuses with Then() and reads the list back through failures(), where position matters: the
 * failure that started a status stays in front.
 */
#include "support/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

TEST(FailureMessageTest, EveryKindInTheRunsOwnWords) {
  const struct {
    FailureKind kind;
    const char* file;
    const char* message;
  } cases[] = {
      {FailureKind::kAccess, "USER.LST", "Unable to access USER.LST!"},
      {FailureKind::kRead, "STATUS.DAT", "Unable to read STATUS.DAT!"},
      {FailureKind::kWrite, "MAIL.TXT", "Unable to write MAIL.TXT!"},
      {FailureKind::kCreate, "MAIL.TXT", "Unable to create MAIL.TXT!"},
      {FailureKind::kClose, "SELVAN.FON", "Unable to close SELVAN.FON!"},
      {FailureKind::kNoOutputOptions, "MY.CFG", "No Output Options listed in MY.CFG!"},
      // The list on standard output is named so.
      {FailureKind::kWrite, "standard output", "Unable to write standard output!"},
      {FailureKind::kOutOfMemory, "", "Out of memory space!!!  System Halted"},
  };
  for (const auto& c : cases) {
    // Path and reason are the same in each case and never turn up in the expected text.
    EXPECT_EQ(FailureMessage({c.kind, c.file, "/srv/bbs/x", "Input/output error"}), c.message);
  }
  // A strict run's stop names the line and says what is wrong with it.
  Failure strict{FailureKind::kNotReadAsWritten, "NEWS.CFG", "/srv/bbs/news.cfg",
                 "\"SEARCH_SLL\" is read as SEARCH_SL, the keyword it begins with"};
  strict.line = 14;
  EXPECT_EQ(FailureMessage(strict),
            "Line 14 of NEWS.CFG is not read as written: \"SEARCH_SLL\" is read as SEARCH_SL, the "
            "keyword it begins with");
}

TEST(StatusTest, TheFailureThatStopsComesFirstAndTheOnesMetWhileGivingUpFollow) {
  Status done;
  EXPECT_TRUE(done.ok());
  EXPECT_TRUE(done.failures().empty());

  Status stop(Failure{FailureKind::kRead, "HEAD.TXT", "/bbs/HEAD.TXT", "Input/output error"});
  EXPECT_FALSE(stop.ok());
  stop.Then(Failure{FailureKind::kClose, "HEAD.TXT", "/bbs/HEAD.TXT", "Bad file descriptor"});
  // Adding an ok status leaves the list as it was, so two messages are expected below.
  stop.Then(Status());  // nothing more
  std::vector<std::string> messages;
  for (const Failure& failure : stop.failures()) messages.push_back(FailureMessage(failure));
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Unable to read HEAD.TXT!", "Unable to close HEAD.TXT!"}));
  EXPECT_EQ(stop.failures()[1].reason, "Bad file descriptor");

  Status write(Failure{FailureKind::kWrite, "MAIL.TXT", "/lists/MAIL.TXT", "No space left"});
  write.Then(std::move(stop));
  // One write failure and then the two from stop, in their old order: write, read, close. A wrong
  // size ends the test here, before the indexing below could run past the end.
  ASSERT_EQ(write.failures().size(), 3u);
  EXPECT_EQ(write.failures()[0].kind, FailureKind::kWrite);
  EXPECT_EQ(write.failures()[2].kind, FailureKind::kClose);
}

}  // namespace
}  // namespace selvan
