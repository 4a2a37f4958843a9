/*
 * Builds and searches a height-balanced tree whose nodes live in a deque and are linked by raw
 * pointers. InsertKey first stores the node, then links it in by recursion, and rotations on the
 * way back up keep sibling heights within one of each other. Appending to a deque never moves its
 * elements, so the links hold until the whole tree is cleared.
 */
#include "support/string_tree.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "support/text.h"

namespace selvan {
namespace {

std::string_view CutText(std::string_view text) {
  return text.substr(0, kMaxTextLength);
}

// Byte-by-byte comparison of unsigned values; a prefix is less than the longer text.
int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int bytes = std::memcmp(a.data(), b.data(), common);
    if (bytes != 0) return bytes;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int16_t HigherOf(int16_t a, int16_t b) {
  return a > b ? a : b;
}

void UpdateHeight(TreeNode* node) {
  node->height =
      static_cast<int16_t>(1 + HigherOf(NodeHeight(node->left), NodeHeight(node->right)));
}

// Lifts the left child k2 above k1; k2's right subtree, whose keys lie between the two, moves over
// to k1. k1 is measured first because k2's new height is built from it.
void RotateWithLeftChild(TreeNode*& link) {
  TreeNode* k1 = link;
  TreeNode* k2 = k1->left;
  k1->left = k2->right;
  k2->right = k1;
  UpdateHeight(k1);
  UpdateHeight(k2);
  link = k2;
}

void RotateWithRightChild(TreeNode*& link) {
  TreeNode* k1 = link;
  TreeNode* k2 = k1->right;
  k1->right = k2->left;
  k2->left = k1;
  UpdateHeight(k1);
  UpdateHeight(k2);
  link = k2;
}

// Used when the left child's right subtree is the one too high. A single rotation would only carry
// that subtree across and leave the imbalance, so the left child is rotated first.
void DoubleRotateWithLeftChild(TreeNode*& link) {
  RotateWithRightChild(link->left);
  RotateWithLeftChild(link);
}

void DoubleRotateWithRightChild(TreeNode*& link) {
  RotateWithLeftChild(link->right);
  RotateWithRightChild(link);
}

// Inserts `node` below `link` and rebalances on the way back up; equal keys go to the right.
void InsertNode(TreeNode* node, TreeNode*& link) {
  if (link == nullptr) {
    link = node;
    return;
  }
  if (CompareKeys(node->key, link->key) < 0) {
    InsertNode(node, link->left);
    if (NodeHeight(link->left) - NodeHeight(link->right) == 2) {
      if (CompareKeys(node->key, link->left->key) < 0) {
        RotateWithLeftChild(link);
      } else {
        DoubleRotateWithLeftChild(link);
      }
    } else {
      UpdateHeight(link);
    }
  } else {
    InsertNode(node, link->right);
    if (NodeHeight(link->right) - NodeHeight(link->left) == 2) {
      // Equal keys went right, so they count as the outer case: three equal keys end with the
      // second on top.
      if (CompareKeys(node->key, link->right->key) >= 0) {
        RotateWithRightChild(link);
      } else {
        DoubleRotateWithRightChild(link);
      }
    } else {
      UpdateHeight(link);
    }
  }
}

}  // namespace

void StringTree::InitTree() {
  root_ = nullptr;
  nodes_.clear();
  loaded_ = true;
}

bool StringTree::InsertKey(std::string_view key, std::string_view data) {
  TreeNode* node = nullptr;
  try {
    TreeNode made;
    made.key = CutText(key);
    made.data = CutText(data);
    node = &nodes_.emplace_back(std::move(made));
  } catch (const std::bad_alloc&) {
    return false;  // the arena is left as it was, and so is the tree
  }
  // Linking allocates nothing, so past this point the insertion can't fail halfway.
  InsertNode(node, root_);
  return true;
}

bool StringTree::FindKey(std::string_view key) const {
  const std::string_view wanted = CutText(key);
  const TreeNode* node = root_;
  while (node != nullptr) {
    const int order = CompareKeys(wanted, node->key);
    if (order == 0) return !node->deleted;
    node = order < 0 ? node->left : node->right;
  }
  return false;
}

void StringTree::ReleaseTree() {
  root_ = nullptr;
  nodes_.clear();
  loaded_ = false;
}

}  // namespace selvan
