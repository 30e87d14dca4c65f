#pragma once

#include <cstddef>

#include "engine/ClassRegistry.h"
#include "engine/Event.h"

namespace engine {

// A channel declared at class level (`static inline Channel<int> OnSomething;`) that each game hears on its
// own: the listeners live in an Event in the current scene's registry, so a raise in one game never reaches
// another's listeners. Same calls as an Event.
template <class... Args>
class Channel {
  public:
    using Listener = typename Event<Args...>::Listener;

    Channel() : number_(NextNumber()) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    [[nodiscard]] Subscription Subscribe(Listener listener) { return Here().Subscribe(std::move(listener)); }
    void Raise(Args... args) const { Here().Raise(args...); }
    std::size_t listenerCount() const { return Here().listenerCount(); }
    void Reserve(std::size_t listeners) { Here().Reserve(listeners); }
    void Clear() { Here().Clear(); }

    // This channel in the current game.
    Event<Args...>& Here() const { return ClassRegistry::Current().Channel<Event<Args...>>(number_); }

  private:
    // Every channel of the program has its own number, whatever its payload.
    static std::size_t NextNumber() { return ChannelNumbers::next++; }

    std::size_t number_;
};

}  // namespace engine
