// varu: converts lengths typed in millimetres into mils, one number at a time.
#include "conversion/conversion_loop.hpp"
#include "varu/millimetres_to_mils.hpp"

int main() {
  return conv::run_conversion_loop(
      "varu", "[CONV VARU] Milimeter->Mils, 0=exit:", varu::MillimetresToMils{});
}
