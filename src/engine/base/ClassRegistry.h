#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/TypeKey.h"

namespace engine {

// The numbers of the channels declared so far (engine/events/Channel.h), handed out as the program starts.
struct ChannelNumbers {
    static inline std::size_t next = 0;
};

// What a game keeps at class level (its single instances, its channels' listeners, the record being played,
// the save's clock): one per game, so that two games in one process never read each other's. Each holder
// asks for its own slot by type (or, for a channel, by the channel's number); a slot is made on first use
// and goes with the registry. The class-level accessors read the registry of the current scene.
class ClassRegistry {
  public:
    ClassRegistry() : serial_(NextSerial()) {}
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // The current scene's registry; with no scene alive, one that belongs to no game (a test's classes
    // used on their own), emptied by the tests' class-state reset.
    static ClassRegistry& Current() { return current_ != nullptr ? *current_ : Unowned(); }
    // The scene that becomes current names its registry here (null: none is current).
    static void MakeCurrent(ClassRegistry* registry) { current_ = registry; }

    template <class T>
    T& Slot() {
        return At<T>(slots_, TypeKeys::Of<T>());
    }
    // Names this registry's slots as they stand: no other registry, alive or gone, nor this one once its
    // slots are emptied or moved, ever has the same. A class-level accessor may keep a slot's address while
    // it holds.
    std::uint64_t serial() const { return serial_; }
    // The slot of one channel among those of the same payload.
    template <class T>
    T& Channel(std::size_t number) {
        return At<T>(channels_, number);
    }

    // What was set up while no game was alive (a platform's or a test's claim, clock or listener) belongs to
    // the game built next: a new scene's registry takes it over.
    void AdoptUnowned();

    // Every slot goes, from the last place back.
    void Clear();
    // The tests' class-state reset: the current registry, and the one of no game, emptied.
    static void ClearCurrent();

  private:
    struct Holder {
        virtual ~Holder() = default;
    };
    template <class T>
    struct Held final : Holder {
        T value;
    };

    template <class T>
    static T& At(std::vector<std::unique_ptr<Holder>>& list, std::size_t key) {
        if (key >= list.size()) list.resize(key + 1);
        std::unique_ptr<Holder>& holder = list[key];
        if (holder == nullptr) holder = std::make_unique<Held<T>>();
        return static_cast<Held<T>*>(holder.get())->value;
    }

    static ClassRegistry& Unowned();
    static std::uint64_t NextSerial() { return ++lastSerial_; }

    static inline ClassRegistry* current_ = nullptr;
    static inline std::uint64_t lastSerial_ = 0;
    std::uint64_t serial_;
    std::vector<std::unique_ptr<Holder>> slots_;
    std::vector<std::unique_ptr<Holder>> channels_;
};

}  // namespace engine
