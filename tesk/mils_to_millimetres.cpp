/*
 * Converts a float through one multiplication and one division on Extended values.
 */
#include "tesk/mils_to_millimetres.hpp"

#include "conversion/length_constants.hpp"

namespace tesk {

float mils_to_millimetres(float mils) {
  return conv::apply_extended(mils, [](conv::Extended x) {
    // Keep both steps in this order: each rounds, so one merged factor could change the answer.
    return conv::divide(conv::multiply(x, conv::millimetres_per_inch), conv::hundred_divisor);
  });
}

}  // namespace tesk
