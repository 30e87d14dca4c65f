#pragma once

// Points the process's standard error at the null device while it lives, and back when it goes. The sound
// driver's library (ALSA) prints its own lines there when it finds no device, before SDL reports the one
// error the game logs itself; those lines say nothing to a player. Only around a call on the game's own
// thread, while no other thread writes.
namespace render {

class StderrSilencer {
  public:
    StderrSilencer();
    ~StderrSilencer();
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;

  private:
    int saved_ = -1;  // the descriptor standard error had, or -1 when it could not be moved
};

}  // namespace render
