#include "engine/base/ClassRegistry.h"

namespace engine {
ClassRegistry& ClassRegistry::Unowned() {
    static ClassRegistry registry;  // lives for the process: a slot may be read while others go
    return registry;
}

void ClassRegistry::AdoptUnowned() {
    ClassRegistry& unowned = Unowned();
    if (&unowned == this) return;
    Clear();
    slots_ = std::move(unowned.slots_);
    channels_ = std::move(unowned.channels_);
    unowned.slots_.clear();
    unowned.channels_.clear();
    unowned.serial_ = NextSerial();
}

void ClassRegistry::Clear() {
    // One slot's destructor may still read another (a lock released, a listener ended): each leaves its
    // place before it is destroyed, and the serial is renewed before each goes, so that an accessor that
    // kept a slot's address (found meanwhile or before) looks it up anew.
    while (!channels_.empty()) {
        std::unique_ptr<Holder> last = std::move(channels_.back());
        channels_.pop_back();
        serial_ = NextSerial();
    }
    while (!slots_.empty()) {
        std::unique_ptr<Holder> last = std::move(slots_.back());
        slots_.pop_back();
        serial_ = NextSerial();
    }
    serial_ = NextSerial();
}

void ClassRegistry::ClearCurrent() {
    Current().Clear();
    Unowned().Clear();
}

}  // namespace engine
