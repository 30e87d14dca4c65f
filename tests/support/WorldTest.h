#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/ClassState.h"
#include "engine/scene/Scene.h"

// A fixture with a fresh, empty world: class-level state reset and a new current scene.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetClassState();
        scene_ = std::make_unique<engine::Scene>(7);
    }
    void TearDown() override {
        scene_.reset();
        engine::ResetClassState();
    }
    engine::Scene& scene() { return *scene_; }
    void Frame(float dt = 1.0f / 60.0f) { scene_->Step(dt); }

  private:
    std::unique_ptr<engine::Scene> scene_;
};
