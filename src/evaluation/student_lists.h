// SPDX-License-Identifier: GPL-3.0-or-later
// The student lists (by points, in entry order, alphabetical) and the card
// index that shows one student per card.
#pragma once

#include <cstdint>

#include "evaluation/layer.h"
#include "core/results.h"
#include "app/zeva.h"

namespace zeva::evaluation {

// Opens the list window: colour 1 on 12, screen cleared, a brown window with
// a double frame, a shadow and a close box.
void ListWindow(Zeva& z);

// The order of a student list: evaluation items 3, 4 and 5.
enum class StudentOrder : uint8_t { ByPoints, ByEntry, Alphabetical };

// Shows the list in that order, waits for a key or a click on the close
// box, closes.
void StudentList(Zeva& z, const Results& results, StudentOrder order);

// Evaluation item 6: pages through the students one card at a time until
// "m" is pressed. z.cardIndex.student keeps the card for the next visit.
void CardIndex(Zeva& z, const Results& results);

}  // namespace zeva::evaluation
