// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32.
#pragma once

namespace tesk {

float mils_to_millimetres(float mils);

}  // namespace tesk
