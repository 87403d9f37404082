// tesk: converts lengths typed in mils into millimetres, one number at a time.
#include "conversion/conversion_loop.hpp"
#include "tesk/mils_to_millimetres.hpp"

int main() {
  return conv::run_conversion_loop(
      "tesk", "[CONV TESK] Mils->Milimeter, 0=exit:", tesk::MilsToMillimetres{});
}
