#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

// The places for unfinished files are few and fixed: what does not fit is refused, so that
// the caller knows a signal would leave that file behind. Nothing here is created or removed.
TEST(UnfinishedFilesTest, RegistrationTakesWhatFitsAndRefusesTheRest) {
  EXPECT_FALSE(RegisterUnfinishedFile(""));
  EXPECT_FALSE(RegisterUnfinishedFile(std::string(kMaxUnfinishedPathBytes + 1, 'a')));
  EXPECT_FALSE(RegisterUnfinishedFile(std::string("list\0.tmp", 9)));

  std::vector<std::string> paths;
  for (std::size_t i = 0; i < kMaxUnfinishedFiles; ++i) {
    paths.push_back("/nonexistent/unfinished " + std::to_string(i));
    EXPECT_TRUE(RegisterUnfinishedFile(paths.back())) << i;
  }
  EXPECT_FALSE(RegisterUnfinishedFile("/nonexistent/one too many"));
  // Forgetting a path that is not registered frees nothing.
  ForgetUnfinishedFile("/nonexistent/unfinished");
  EXPECT_FALSE(RegisterUnfinishedFile("/nonexistent/one too many"));
  // Forgetting one frees its place.
  ForgetUnfinishedFile(paths[1]);
  const std::string longest(kMaxUnfinishedPathBytes, 'b');
  EXPECT_TRUE(RegisterUnfinishedFile(longest));
  EXPECT_FALSE(RegisterUnfinishedFile("/nonexistent/one too many"));

  ForgetUnfinishedFile(longest);
  for (const std::string& path : paths) ForgetUnfinishedFile(path);
  for (std::size_t i = 0; i < kMaxUnfinishedFiles; ++i) {
    EXPECT_TRUE(RegisterUnfinishedFile("/nonexistent/again")) << i;
  }
  for (std::size_t i = 0; i < kMaxUnfinishedFiles; ++i) ForgetUnfinishedFile("/nonexistent/again");
}

}  // namespace
}  // namespace selvan
