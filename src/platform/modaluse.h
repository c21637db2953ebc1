#pragma once
// A dialog created for one use and shown modally: the global that names it
// points at it while it exists and is cleared when it goes, whatever ends the
// handler.
#include <utility>

namespace tessaly {

template <typename Dialog>
class ModalUse {
 public:
  template <typename... Args>
  explicit ModalUse(Dialog*& global, Args&&... args)
      : global_(global), dialog_(std::forward<Args>(args)...) {
    global_ = &dialog_;
  }
  ~ModalUse() { global_ = nullptr; }
  ModalUse(const ModalUse&) = delete;
  ModalUse& operator=(const ModalUse&) = delete;

  int Exec() { return dialog_.exec(); }
  Dialog* operator->() { return &dialog_; }
  Dialog& operator*() { return dialog_; }

 private:
  Dialog*& global_;
  Dialog dialog_;
};

}  // namespace tessaly
