#pragma once

#include <cstddef>

namespace engine {

// A small number per class, handed out on first use, that indexes per-class tables without hashing.
class TypeKeys {
  public:
    template <class T>
    static std::size_t Of() {
        static const std::size_t key = next_++;
        return key;
    }
    static std::size_t count() { return next_; }

  private:
    static inline std::size_t next_ = 0;
};

}  // namespace engine
