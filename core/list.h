#pragma once
// The loaders' own singly linked list with a cursor, and the RefMap entries that pair an object
// read from a management-set file with the Ref_Id texts it still has to resolve. A list is made,
// used and destroyed by the one thread that reads a file. A list owns its nodes and the elements
// in them; a RefMap does not own its object, and holds its member references itself (it moves,
// it is not copied: a load makes thousands of them, and no one shares them).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

template <typename T>
class List;

// The reference-identifier text of an object held by a RefMap: its refId() when it has one,
// else its Ref_Id member. A class with another spelling provides an overload.
template <typename T>
std::string refIdText(const T& object) {
  if constexpr (requires { object.refId(); })
    return std::string(object.refId());
  else
    return std::string(object.Ref_Id);
}

template <typename T>
class List {
  struct Node {
    T element;
    Node* following = nullptr;
  };

 public:
  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  List(List&& other) noexcept { take(other); }
  List& operator=(List&& other) noexcept {
    if (this != &other) {
      clear();
      take(other);
    }
    return *this;
  }
  ~List() { clear(); }

  // Links a copy of the element after the tail and returns it; the first node of an empty list
  // also takes the cursor.
  T& append(T element) {
    Node* node = newNode(std::move(element));
    if (iTail)
      iTail->following = node;
    else
      iHead = iCursor = node;
    iTail = node;
    ++iSize;
    return node->element;
  }

  bool isEmpty() const { return iHead == nullptr; }
  std::size_t size() const { return iSize; }

  // The element under the cursor; null when the cursor is on no node.
  T* current() const { return iCursor ? &iCursor->element : nullptr; }

  // The element under the cursor, moving the cursor to the following node (none after the tail).
  // From no node the cursor goes to the head and null is returned, so a walk ends with null and
  // the next walk starts again at the head.
  T* next() {
    Node* result = iCursor;
    iCursor = result ? result->following : iHead;
    return result ? &result->element : nullptr;
  }

  // Puts the cursor on the head (none for an empty list).
  void setToFirst() { iCursor = iHead; }

  // Lists of texts: when the head holds the text, only the head goes; otherwise every later node
  // holding it goes. The cursor ends on the head after a removal.
  void remove(const T& element) requires std::is_same_v<T, std::string> {
    if (!iHead) return;
    if (iHead->element == element) {
      Node* old = iHead;
      iHead = old->following;
      if (!iHead) iTail = nullptr;
      old->~Node();
      --iSize;
      iCursor = iHead;
      return;
    }
    Node* before = iHead;
    while (Node* node = before->following) {
      if (node->element == element) {
        before->following = node->following;
        if (iTail == node) iTail = before;
        node->~Node();
        --iSize;
        iCursor = iHead;
      } else {
        before = node;
      }
    }
  }

  // Lists of RefMap: the entry whose object's Ref_Id text equals the text; null when none does.
  // The cursor ends on the head either way.
  const T* findByName(const std::string& name) requires requires(T t) { t.iObject; }
  {
    setToFirst();
    while (T* entry = next()) {
      if (entry->iObject && refIdText(*entry->iObject) == name) {
        setToFirst();
        return entry;
      }
    }
    setToFirst();
    return nullptr;
  }

  // Plain iteration from head to tail; it does not move the cursor.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    explicit const_iterator(const Node* node) : iNode(node) {}
    reference operator*() const { return iNode->element; }
    pointer operator->() const { return &iNode->element; }
    const_iterator& operator++() {
      iNode = iNode->following;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator& other) const = default;

   private:
    const Node* iNode = nullptr;
  };
  const_iterator begin() const { return const_iterator(iHead); }
  const_iterator end() const { return const_iterator(); }

 private:
  // The nodes live in blocks the list owns: four first, then twice as many each time, so that a
  // short list (most are: a cable's bus and two ports, a port's device and cable) costs one
  // allocation rather than one per element. A removed node's room stays in its block until the
  // list is cleared.
  struct alignas(alignof(std::max_align_t)) Block {
    Block* older;
    std::size_t capacity;
    std::size_t used;
    Node* room() { return reinterpret_cast<Node*>(this + 1); }
  };
  static_assert(alignof(Node) <= alignof(Block), "a node lies right after its block's header");
  static constexpr std::size_t kFirstBlock = 4;
  static constexpr std::size_t kLargestBlock = 256;

  // First blocks of lists gone, kept for the next lists of the same thread: a load makes and
  // drops thousands of short lists (each port's and cable's references, each object's pending
  // members), and a block taken back costs far less than a round trip through the allocator.
  // At most kKept are held; they are freed when the thread ends.
  class SpareFirstBlocks {
   public:
    // A kept block's memory, or null when none is kept.
    static void* take() {
      if (tEnded) return nullptr;
      SpareFirstBlocks& spare = ofThisThread();
      Block* block = spare.iNewest;
      if (block == nullptr) return nullptr;
      spare.iNewest = block->older;
      --spare.iCount;
      return block;
    }
    // Whether the emptied block is kept (else the caller frees it).
    static bool keep(Block* block) {
      if (tEnded) return false;
      SpareFirstBlocks& spare = ofThisThread();
      if (spare.iCount == kKept) return false;
      block->older = spare.iNewest;
      spare.iNewest = block;
      ++spare.iCount;
      return true;
    }
    ~SpareFirstBlocks() {
      tEnded = true;  // lists destroyed later in the thread's end free their blocks themselves
      while (iNewest) ::operator delete(static_cast<void*>(std::exchange(iNewest, iNewest->older)));
    }

   private:
    static constexpr std::size_t kKept = 512;
    static SpareFirstBlocks& ofThisThread() {
      static thread_local SpareFirstBlocks spare;
      return spare;
    }
    static inline thread_local bool tEnded = false;
    Block* iNewest = nullptr;
    std::size_t iCount = 0;
  };

  Node* newNode(T&& element) {
    if (iBlock == nullptr || iBlock->used == iBlock->capacity) {
      const std::size_t capacity =
          iBlock == nullptr ? kFirstBlock : std::min(iBlock->capacity * 2, kLargestBlock);
      void* memory = capacity == kFirstBlock ? SpareFirstBlocks::take() : nullptr;
      if (memory == nullptr) memory = ::operator new(sizeof(Block) + capacity * sizeof(Node));
      iBlock = ::new (memory) Block{iBlock, capacity, 0};
    }
    Node* node =
        ::new (static_cast<void*>(iBlock->room() + iBlock->used)) Node{std::move(element), nullptr};
    ++iBlock->used;
    return node;
  }

  void clear() {
    // Iterative, so that very long lists do not exhaust the stack.
    Node* node = iHead;
    while (node) {
      Node* following = node->following;
      node->~Node();
      node = following;
    }
    while (iBlock) {
      Block* older = iBlock->older;
      if (iBlock->capacity != kFirstBlock || !SpareFirstBlocks::keep(iBlock))
        ::operator delete(static_cast<void*>(iBlock));
      iBlock = older;
    }
    iHead = iTail = iCursor = nullptr;
    iSize = 0;
  }
  void take(List& other) {
    iCursor = std::exchange(other.iCursor, nullptr);
    iHead = std::exchange(other.iHead, nullptr);
    iTail = std::exchange(other.iTail, nullptr);
    iSize = std::exchange(other.iSize, 0);
    iBlock = std::exchange(other.iBlock, nullptr);
  }

  Node* iCursor = nullptr;
  Node* iHead = nullptr;
  Node* iTail = nullptr;
  std::size_t iSize = 0;
  Block* iBlock = nullptr;  // the newest
};

template <typename P>
struct RefMap {
  static_assert(std::is_pointer_v<P>, "a RefMap pairs a pointer with its references");
  P iObject = nullptr;            // not owned
  List<std::string> iMemberRefs;  // empty when nothing is to be resolved
};
