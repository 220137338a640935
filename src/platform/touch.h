#pragma once
// Touch input: the touches of this frame, in canvas pixels of the 1080 x 1920 portrait canvas.
namespace quorane {

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

enum class TouchPhase { Began, Stationary, Moved, Ended };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;  // canvas pixels, origin at the top left
};

}  // namespace quorane
