#pragma once
// The rules between keys, as the options dialog enforces them: a choice that
// another choice rules out is turned off. Applied when settings are loaded,
// after every change the dialog makes, and to what the command line sets,
// so a conversion never acts on a combination the dialog would not allow.
#include "settings/settings.h"

namespace kelvora {

// Brings the settings within the rules; true when anything changed.
// - The sheet of a joined image goes into the image's APE tag only where
//   the image format can carry one; otherwise it is the .cue beside it.
// - "Use ABR Inside of VBR:" is on only with "Use VBR:".
// - The overwrite flag follows "If the output exists": off only when numbering.
bool NormaliseSettings(Settings& s);

} // namespace kelvora
