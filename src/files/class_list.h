// SPDX-License-Identifier: GPL-3.0-or-later
// "Klassenliste einlesen": the names of a class list file (read by
// store/class_list_format) taken into the test as students.
#pragma once

#include "files/layer.h"
#include "app/zeva.h"
#include "store/class_list_format.h"

namespace zeva::files {

// "Eingabe / Klassenliste einlesen": picks a ".txt", ".csv" or ".seq" file
// of the folder and adds its names as students without points. Refuses
// without basic data, with a file the reader refuses (a file too large is
// refused before it is read), with a file without names, and with more
// names than there is room for; asks before adding to students already
// there.
void ImportClassList(Zeva& z);

}  // namespace zeva::files
