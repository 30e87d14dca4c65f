#pragma once

// A thrown piece's hop from its cell to the floor: how long it flies and where it may land. The scene's
// pieces fly it and the offline fast-forward counts its frames and lands pieces on its spots by it.
struct PieceFlight {
    static constexpr float kFlightTime = 0.75f;  // seconds from the cell to the floor
    static constexpr float kJitter = 0.75f;      // a piece lands this far from its cell at most, on each axis

    // The landing's `shift` off a cell at `coordinate` on one axis, or none where it would carry the piece
    // outside the drop bounds (`low`, `high`): pieces land inside the floor's width.
    static float LandingShift(float coordinate, float shift, float low, float high) {
        const float landed = coordinate + shift;
        return low < landed && landed < high ? shift : 0.0f;
    }
};
