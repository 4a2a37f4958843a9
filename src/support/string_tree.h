// A height-balanced (AVL) binary search tree of texts, built once and then only searched.
//
// Keys are compared byte by byte as unsigned values; a prefix is less than the longer text.
// Keys that repeat are allowed and go to the right. Nodes are never removed one by one: the
// whole tree is released in one step, at the latest when the tree goes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace selvan {

struct TreeNode {
  std::string key;   // at most 255 characters
  std::string data;  // at most 255 characters
  TreeNode* left = nullptr;
  TreeNode* right = nullptr;
  int16_t height = 0;  // 0 for a node without children
  int16_t count = 1;
  bool deleted = false;
};

class StringTree {
 public:
  StringTree() = default;
  StringTree(const StringTree&) = delete;
  StringTree& operator=(const StringTree&) = delete;

  // Makes the tree empty; from then on it is loaded().
  void InitTree();
  // Inserts a node for `key` (both texts cut to 255 characters), also when the key is present.
  // False when no memory is left for the node; the tree is then unchanged.
  [[nodiscard]] bool InsertKey(std::string_view key, std::string_view data);
  // True when a node with an equal key (cut to 255 characters) is found and not marked deleted.
  bool FindKey(std::string_view key) const;
  // Frees all nodes at once; the tree is empty afterwards, and no longer loaded().
  void ReleaseTree();

  // True once InitTree has made the tree (to be filled from a file), until it is released.
  bool loaded() const { return loaded_; }

  // The top node, for walking the tree; null when it is empty.
  const TreeNode* root() const { return root_; }

 private:
  TreeNode* root_ = nullptr;
  bool loaded_ = false;
  std::deque<TreeNode> nodes_;  // every node of the tree, released together
};

// Height of the subtree behind a link: -1 when empty.
inline int16_t NodeHeight(const TreeNode* node) {
  return node ? node->height : int16_t{-1};
}

}  // namespace selvan
