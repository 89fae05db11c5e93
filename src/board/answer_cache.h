// The lists of best runs, as answered, kept for a moment: they are read far more often than a
// verdict changes them, and building one is most of what a request costs.
#pragma once

#include <cstdint>
#include <string>

namespace board {

// How long an answer is given again. A verdict written by this board forgets them all at once;
// one written by another board on a shared store, or a session removed from the shell, shows
// within this time.
constexpr int64_t AnswerKeptMs = 1000;

// Read before the store is: an answer built from what the store held then is kept only if no
// verdict was written in between.
uint64_t answersGeneration();
// The body kept under key, when it is fresh at now.
bool keptAnswer(const std::string& key, int64_t now, std::string& body);
void keepAnswer(const std::string& key, uint64_t generation, int64_t now, const std::string& body);
// A verdict was written: no answer kept so far is given again.
void forgetAnswers();

} // namespace board
