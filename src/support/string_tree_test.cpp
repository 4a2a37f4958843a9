#include "support/string_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/allocation_failure.h"

namespace selvan {
namespace {

struct ShapeCheck {
  int nodes = 0;
  bool ordered = true;
  bool heights_right = true;
  bool balanced = true;
};

// Walks the subtree and checks that every key lies within the keys of the nodes above it (no
// key on the left is greater, no key on the right is less: a rotation may lift a repeated key
// above an equal one), the stored heights and the balance of every node. Returns the subtree's
// true height.
int CheckSubtree(const TreeNode* node, const std::string* lowest, const std::string* highest,
                 ShapeCheck& check) {
  if (node == nullptr) return -1;
  ++check.nodes;
  if ((lowest != nullptr && node->key < *lowest) || (highest != nullptr && *highest < node->key)) {
    check.ordered = false;
  }
  const int left = CheckSubtree(node->left, lowest, &node->key, check);
  const int right = CheckSubtree(node->right, &node->key, highest, check);
  const int height = 1 + std::max(left, right);
  if (node->height != height) check.heights_right = false;
  if (left - right > 1 || right - left > 1) check.balanced = false;
  return height;
}

void CollectInOrder(const TreeNode* node, std::vector<std::string>& keys) {
  if (node == nullptr) return;
  CollectInOrder(node->left, keys);
  keys.push_back(node->key);
  CollectInOrder(node->right, keys);
}

std::vector<std::string> InOrder(const StringTree& tree) {
  std::vector<std::string> keys;
  CollectInOrder(tree.root(), keys);
  return keys;
}

void ExpectSoundTree(const StringTree& tree, int expected_nodes) {
  ShapeCheck check;
  CheckSubtree(tree.root(), nullptr, nullptr, check);
  EXPECT_EQ(check.nodes, expected_nodes);
  EXPECT_TRUE(check.ordered);
  EXPECT_TRUE(check.heights_right);
  EXPECT_TRUE(check.balanced);
}

TEST(StringTreeTest, EmptyTreeFindsNothing) {
  StringTree tree;
  tree.InitTree();
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_FALSE(tree.FindKey(""));
  EXPECT_FALSE(tree.FindKey("555"));
  EXPECT_EQ(NodeHeight(nullptr), -1);
}

TEST(StringTreeTest, AscendingAndDescendingInputGiveTheSameShape) {
  for (const bool descending : {false, true}) {
    StringTree tree;
    tree.InitTree();
    for (int i = 1; i <= 7; ++i) {
      const char key = static_cast<char>('0' + (descending ? 8 - i : i));
      ASSERT_TRUE(tree.InsertKey(std::string(1, key), "data"));
    }
    const TreeNode* top = tree.root();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->key, "4");
    EXPECT_EQ(top->height, 2);
    ASSERT_NE(top->left, nullptr);
    ASSERT_NE(top->right, nullptr);
    EXPECT_EQ(top->left->key, "2");
    EXPECT_EQ(top->right->key, "6");
    const TreeNode* leaves[] = {top->left->left, top->left->right, top->right->left,
                                top->right->right};
    const char* leaf_keys[] = {"1", "3", "5", "7"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(leaves[i], nullptr);
      EXPECT_EQ(leaves[i]->key, leaf_keys[i]);
      EXPECT_EQ(leaves[i]->height, 0);
      EXPECT_EQ(leaves[i]->left, nullptr);
      EXPECT_EQ(leaves[i]->right, nullptr);
    }
    ExpectSoundTree(tree, 7);
  }
}

TEST(StringTreeTest, RepeatedKeysGoToTheRight) {
  StringTree tree;
  tree.InitTree();
  ASSERT_TRUE(tree.InsertKey("A", "a"));
  ASSERT_TRUE(tree.InsertKey("B", "first"));
  ASSERT_TRUE(tree.InsertKey("B", "second"));
  ASSERT_NE(tree.root(), nullptr);
  EXPECT_EQ(tree.root()->data, "first");
  ASSERT_NE(tree.root()->left, nullptr);
  ASSERT_NE(tree.root()->right, nullptr);
  EXPECT_EQ(tree.root()->left->key, "A");
  EXPECT_EQ(tree.root()->right->key, "B");
  EXPECT_EQ(tree.root()->right->data, "second");
  EXPECT_TRUE(tree.FindKey("B"));
  ExpectSoundTree(tree, 3);
}

TEST(StringTreeTest, ARotationMayLiftARepeatedKeyAboveAnEqualOne) {
  StringTree tree;
  tree.InitTree();
  for (const char* data : {"first", "second", "third"}) ASSERT_TRUE(tree.InsertKey("B", data));
  // The run of right links is rotated like any other: the first B ends on the left.
  EXPECT_EQ(tree.root()->data, "second");
  ASSERT_NE(tree.root()->left, nullptr);
  ASSERT_NE(tree.root()->right, nullptr);
  EXPECT_EQ(tree.root()->left->data, "first");
  EXPECT_EQ(tree.root()->right->data, "third");
  EXPECT_TRUE(tree.FindKey("B"));
  ExpectSoundTree(tree, 3);
}

TEST(StringTreeTest, NewNodesStartUnmarked) {
  StringTree tree;
  tree.InitTree();
  ASSERT_TRUE(tree.InsertKey("555-123", "555-123 entry"));
  const TreeNode& node = *tree.root();
  EXPECT_EQ(node.key, "555-123");
  EXPECT_EQ(node.data, "555-123 entry");
  EXPECT_EQ(node.height, 0);
  EXPECT_EQ(node.count, 1);
  EXPECT_FALSE(node.deleted);
}

TEST(StringTreeTest, FindsOnlyEqualKeys) {
  StringTree tree;
  tree.InitTree();
  for (const char* key : {"555-123", "555-200", "554-999", "Abc", "\x80"}) {
    ASSERT_TRUE(tree.InsertKey(key, key));
  }
  EXPECT_TRUE(tree.FindKey("555-123"));
  EXPECT_FALSE(tree.FindKey("555-12"));
  EXPECT_FALSE(tree.FindKey("555-1234"));
  EXPECT_FALSE(tree.FindKey("555-123 "));
  EXPECT_FALSE(tree.FindKey(""));
  EXPECT_TRUE(tree.FindKey("Abc"));
  EXPECT_FALSE(tree.FindKey("abc"));
  EXPECT_FALSE(tree.FindKey("ABC"));
  EXPECT_TRUE(tree.FindKey("\x80"));
  ExpectSoundTree(tree, 5);
}

TEST(StringTreeTest, OrdersBytesAsUnsignedValues) {
  StringTree tree;
  tree.InitTree();
  // Bytes from 128 up sort after every ASCII byte; a prefix sorts before the longer key.
  for (const char* key : {"\xE9", "z", "ab", "a", "\x01", "abc"})
    ASSERT_TRUE(tree.InsertKey(key, ""));
  const std::vector<std::string> expected = {"\x01", "a", "ab", "abc", "z", "\xE9"};
  EXPECT_EQ(InOrder(tree), expected);
}

TEST(StringTreeTest, LongKeysAreCutTo255Characters) {
  StringTree tree;
  tree.InitTree();
  const std::string long_key = std::string(254, 'k') + "XYZ";  // 257 characters
  const std::string long_data(300, 'd');
  ASSERT_TRUE(tree.InsertKey(long_key, long_data));
  EXPECT_EQ(tree.root()->key.size(), 255u);
  EXPECT_EQ(tree.root()->data.size(), 255u);
  EXPECT_TRUE(tree.FindKey(long_key));
  EXPECT_TRUE(tree.FindKey(long_key.substr(0, 255)));
  EXPECT_TRUE(tree.FindKey(std::string(254, 'k') + "XQQQ"));  // same first 255 characters
  EXPECT_FALSE(tree.FindKey(long_key.substr(0, 254)));
}

TEST(StringTreeTest, SearchStopsAtTheFirstEqualKeyAndHonoursItsMark) {
  StringTree tree;
  tree.InitTree();
  ASSERT_TRUE(tree.InsertKey("A", ""));
  ASSERT_TRUE(tree.InsertKey("B", "first"));
  ASSERT_TRUE(tree.InsertKey("B", "second"));
  // The tree gives its nodes out read-only and has no way to mark one: the marks are set here.
  const auto mark = [](const TreeNode* node) { const_cast<TreeNode*>(node)->deleted = true; };
  mark(tree.root()->right);  // the second B, below the first
  EXPECT_TRUE(tree.FindKey("B"));
  mark(tree.root());  // the first B, met first
  EXPECT_FALSE(tree.FindKey("B"));
  EXPECT_TRUE(tree.FindKey("A"));
}

TEST(StringTreeTest, RandomInsertionsStayOrderedBalancedAndFindable) {
  std::mt19937 random(1993);
  for (int round = 0; round < 20; ++round) {
    StringTree tree;
    tree.InitTree();
    std::multiset<std::string> reference;
    const int count = 1 + static_cast<int>(random() % 600);
    // A small key space, so that many keys repeat.
    std::uniform_int_distribution<int> exchange(100, 100 + count / 2);
    for (int i = 0; i < count; ++i) {
      const std::string key = std::to_string(exchange(random));
      ASSERT_TRUE(tree.InsertKey(key, key));
      reference.insert(key);
    }
    ExpectSoundTree(tree, count);
    EXPECT_EQ(InOrder(tree), std::vector<std::string>(reference.begin(), reference.end()));
    for (int probe = 90; probe < 120 + count / 2; ++probe) {
      const std::string key = std::to_string(probe);
      EXPECT_EQ(tree.FindKey(key), reference.count(key) > 0) << key;
    }
  }
}

TEST(StringTreeTest, BalanceHoldsForSortedRuns) {
  StringTree tree;
  tree.InitTree();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tree.InsertKey(std::to_string(100000 + i), ""));
  for (int i = 999; i >= 0; --i) ASSERT_TRUE(tree.InsertKey(std::to_string(200000 + i), ""));
  ExpectSoundTree(tree, 2000);
  EXPECT_LE(tree.root()->height, 15);  // an AVL tree of 2000 nodes is at most 15 levels high
}

TEST(StringTreeTest, ReleaseEmptiesTheTreeForReuse) {
  StringTree tree;
  EXPECT_FALSE(tree.loaded());  // no file was read into it yet
  tree.InitTree();
  EXPECT_TRUE(tree.loaded());
  for (const char* key : {"1", "2", "3"}) ASSERT_TRUE(tree.InsertKey(key, ""));
  tree.ReleaseTree();
  EXPECT_FALSE(tree.loaded());
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_FALSE(tree.FindKey("2"));
  ASSERT_TRUE(tree.InsertKey("9", ""));
  EXPECT_TRUE(tree.FindKey("9"));
  EXPECT_FALSE(tree.FindKey("2"));
  ExpectSoundTree(tree, 1);
}

TEST(StringTreeTest, FailedAllocationLeavesTheTreeUnchanged) {
  // Key and data longer than a short-string buffer, so that making a node takes three
  // allocations when the arena needs a new block and two otherwise; each one is made to fail in
  // turn, at every fill level of the first few arena blocks.
  const std::string key(40, 'K');
  const std::string data(40, 'D');
  constexpr int kFillLevels = 24;
  int failures[3] = {};
  for (int existing = 0; existing < kFillLevels; ++existing) {
    for (int failing = 0; failing < 3; ++failing) {
      StringTree tree;
      tree.InitTree();
      for (int i = 0; i < existing; ++i) ASSERT_TRUE(tree.InsertKey(std::to_string(i), ""));
      const std::vector<std::string> before = InOrder(tree);
      const TreeNode* root_before = tree.root();

      FailAllocationsAfter(failing);
      const bool inserted = tree.InsertKey(key, data);
      AllowAllAllocations();

      if (!inserted) {
        ++failures[failing];
        EXPECT_EQ(tree.root(), root_before);
        EXPECT_EQ(InOrder(tree), before);
        EXPECT_FALSE(tree.FindKey(key));
        ExpectSoundTree(tree, existing);
        ASSERT_TRUE(tree.InsertKey(key, data));  // memory is back: the insertion works
      }
      EXPECT_TRUE(tree.FindKey(key));
      ExpectSoundTree(tree, existing + 1);
    }
  }
  EXPECT_EQ(failures[0], kFillLevels);
  EXPECT_EQ(failures[1], kFillLevels);
  EXPECT_GT(failures[2], 0);            // a full arena block needs a new one
  EXPECT_LT(failures[2], kFillLevels);  // and a block holds more than one node
}

}  // namespace
}  // namespace selvan
