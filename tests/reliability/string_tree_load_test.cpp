// The exchange tree under 100,000 keys in the orders that unbalance a plain search tree: it
// stays height-balanced, so every lookup follows a path of at most about 1.44 log2(n) nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/string_tree.h"

namespace selvan {
namespace {

constexpr int kKeys = 100000;

std::string Key(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "555-%06d", i);
  return text;
}

struct Walk {
  std::size_t nodes = 0;
  bool balanced = true;
  bool heights_right = true;
  bool ordered = true;
  const std::string* previous = nullptr;
};

// The height of the subtree, checking balance, stored heights and in-order key order.
int WalkSubtree(const TreeNode* node, Walk& walk) {
  if (!node) return -1;
  int left = WalkSubtree(node->left, walk);
  if (walk.previous && *walk.previous > node->key) walk.ordered = false;
  walk.previous = &node->key;
  ++walk.nodes;
  int right = WalkSubtree(node->right, walk);
  if (std::abs(left - right) > 1) walk.balanced = false;
  int height = 1 + std::max(left, right);
  if (node->height != height) walk.heights_right = false;
  return height;
}

TEST(StringTreeLoadTest, StaysBalancedUnderAHundredThousandKeys) {
  struct Order {
    const char* name;
    std::vector<int> keys;
  };
  std::vector<int> ascending(kKeys);
  for (int i = 0; i < kKeys; ++i) ascending[i] = i;
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(4));
  std::vector<int> zigzag;  // 0, 99999, 1, 99998, ...
  for (int i = 0; i < kKeys / 2; ++i) {
    zigzag.push_back(i);
    zigzag.push_back(kKeys - 1 - i);
  }
  std::vector<int> repeated(kKeys, 42);  // one exchange listed over and over
  const Order orders[] = {{"ascending", ascending},
                          {"descending", descending},
                          {"shuffled", shuffled},
                          {"zigzag", zigzag},
                          {"one key repeated", repeated}};

  // An AVL tree of n nodes is at most 1.4405 log2(n + 2) - 0.3277 high.
  const int bound = static_cast<int>(1.4405 * std::log2(kKeys + 2.0) - 0.3277);
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    StringTree tree;
    tree.InitTree();
    for (int i : order.keys) ASSERT_TRUE(tree.InsertKey(Key(i), Key(i)));

    Walk walk;
    const int height = WalkSubtree(tree.root(), walk);
    EXPECT_EQ(walk.nodes, order.keys.size());
    EXPECT_TRUE(walk.balanced);
    EXPECT_TRUE(walk.heights_right);
    EXPECT_TRUE(walk.ordered);
    EXPECT_LE(height, bound);

    for (int i : order.keys) {
      if (!tree.FindKey(Key(i))) {
        ADD_FAILURE() << "key " << Key(i) << " not found";
        break;
      }
    }
    EXPECT_FALSE(tree.FindKey(Key(kKeys)));
    EXPECT_FALSE(tree.FindKey("555-"));
    tree.ReleaseTree();
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_FALSE(tree.FindKey(Key(order.keys.front())));
  }
}

}  // namespace
}  // namespace selvan
