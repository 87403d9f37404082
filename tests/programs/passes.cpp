/*
 * Replays a list of passes into a Transcript, looking up the known answer for each number, and
 * adds the end of input unless a zero has already ended the run.
 */
#include "passes.hpp"

#include <stdexcept>

#include "known_answers.hpp"

namespace progtest {

Transcript transcript_of(const Program& program, std::span<const Pass> passes) {
  Transcript transcript(program);
  bool ended = false;
  for (const Pass& pass : passes) {
    if (ended) throw std::logic_error("a pass after the zero that ends the program");
    if (pass.kind == Pass::Kind::skipped) {
      transcript.skipped(pass.text);
      continue;
    }
    const KnownAnswer& known = known_answer(pass.text);
    transcript.answer(answer_text(known, program.which));
    // The known answer decides this, not the printed text: 1e-44 does not end a run.
    ended = known.ends;
  }
  if (!ended) transcript.end_of_input();
  return transcript;
}

}  // namespace progtest
