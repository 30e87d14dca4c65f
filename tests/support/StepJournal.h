#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

// A component that writes the engine steps it receives into a shared journal ("name.Step"), and runs an
// optional hook inside its Awake. The journal must outlive the scene: the scene's end disables components.
class StepJournal : public engine::Component {
  public:
    StepJournal(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    std::function<void(StepJournal&)> onAwake;

    void Write(const std::string& step) { journal_.push_back(name_ + "." + step); }
    std::vector<std::string>& journal() { return journal_; }

  protected:
    void Awake() override {
        Write("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};
