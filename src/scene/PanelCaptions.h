#pragma once

#include <string_view>

#include "economy/LabelText.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

// A short line on upgrade buttons beside the price, with what the player needs to choose: how many miners
// of the most the crew can have, whether a merge is possible and why not, what a piece pays. Read from the
// game a few times a second; the text changes only when what it says does.
class PanelCaptions : public engine::Component {
  public:
    // Scene-configured; any may be left out.
    engine::ui::TextLabel* hire = nullptr;
    engine::ui::TextLabel* merge = nullptr;
    engine::ui::TextLabel* income = nullptr;
    float interval = 0.25f;

    // What a piece pays, as the income caption says it: "1.5$ each", "598$ each", "12K$ each" (short, so
    // that it reads at 11 pixels on the narrowest phone without spilling over its button).
    static std::string_view IncomeLine(LabelBuffer& buffer, float pay);

  protected:
    void Start() override { Refresh(); }
    void Update() override;

  private:
    void Refresh();
    float clock_ = 0;
};
