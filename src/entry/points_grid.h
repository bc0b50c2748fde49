// SPDX-License-Identifier: GPL-3.0-or-later
// "Punktetabelle": the points of every student in one grid.
#pragma once


#include "entry/layer.h"
#include "app/zeva.h"

namespace zeva::entry {

// The grid of points: students as rows, the task columns (the bonus last)
// as columns, each row ending in the student's sum, share and grade. A typed
// value replaces the current cell and Enter takes it and moves on, along the
// row and then to the next student's first task; arrows, Tab, Shift-Tab,
// Home, End, PgUp and PgDn move, a click chooses a cell, Entf empties it,
// "f" marks the student absent (and back). Each cell is taken into the test
// at once, so Esc and F1 keep every taken cell.
void PointsGrid(Zeva& z);

}  // namespace zeva::entry
