// Whether the processor's double arithmetic can stand in for exact integer steps: IEEE binary64,
// each operation rounded once, to nearest with ties to even.
//
// Promise: true only where the compiler evaluates double expressions in double (FLT_EVAL_METHOD
// 0). Where it evaluates them wider (32-bit x86 with the x87 unit: FLT_EVAL_METHOD 2), a quotient
// or product would be rounded twice, so the integer paths serve there. The build switches off
// contraction into fused multiply-adds, and nothing in the programs changes the rounding mode.
#pragma once

#include <cfloat>

namespace conv {

inline constexpr bool hardware_binary64 = FLT_EVAL_METHOD == 0;

}  // namespace conv
