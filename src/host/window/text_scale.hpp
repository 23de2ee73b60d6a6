#pragma once

namespace dravel {

// The inspector's text size, as a factor on its 13-pixel font.

// The factor for a display of `dots_per_inch` in window coordinates, 96 being a
// plain desktop's: to the nearest quarter, never below 1.
float scale_for_density(float dots_per_inch);

// The next size up (`steps` 1) or down (-1) from `scale`, from 0.75 to 3; at
// either end it stays.
float zoomed_scale(float scale, int steps);

}  // namespace dravel
