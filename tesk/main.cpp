// tesk: converts lengths typed in mils into millimetres, one number at a time.
#include "conversion/conversion_loop.hpp"
#include "tesk/mils_to_millimetres.hpp"

int main() {
  constexpr conv::Converter tesk{"tesk",
                                 "[CONV TESK] Mils->Milimeter, 0=exit:", tesk::mils_to_millimetres};
  return conv::run_conversion_loop(tesk);
}
