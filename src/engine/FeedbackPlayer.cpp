#include "engine/FeedbackPlayer.h"

namespace engine {

void FeedbackPlayer::Play() {
    ++playCount_;
}

int FeedbackPlayer::playCount() const {
    return playCount_;
}

}  // namespace engine
