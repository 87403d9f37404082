/*
 * Converts millimetres to mils inside apply_extended, dividing by the inch constant before
 * multiplying by a hundred.
 */
#include "varu/millimetres_to_mils.hpp"

#include "conversion/length_constants.hpp"

namespace varu {

float millimetres_to_mils(float millimetres) {
  return conv::apply_extended(millimetres, [](conv::Extended x) {
    return conv::multiply(conv::divide(x, conv::millimetres_per_inch_divisor), conv::hundred);
  });
}

}  // namespace varu
