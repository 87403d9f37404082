// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32.
#pragma once

namespace varu {

float millimetres_to_mils(float millimetres);

}  // namespace varu
