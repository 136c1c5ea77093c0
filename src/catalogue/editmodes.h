#pragma once
// The cut and split modes as the file list and the Convert commands see them.
// The player's cut mode and the split editor implement this; the list only
// asks whether a row it removes is the one a mode holds, and the Convert
// commands hand over to the selection or split driver while a mode is set.
#include "catalogue/taudioitem.h"

namespace kelvora {

class EditModes {
public:
    virtual ~EditModes() = default;

    // Cut mode: on, the entry loaded as a waveform, and whether a selection
    // has been made on the waveform bar.
    virtual bool CutModeOn() const = 0;
    virtual const TAudioItem* CutEntry() const = 0;
    virtual bool HasSelection() const = 0;
    // Leaves cut mode, forgets its entry and frees the waveform channel.
    virtual void LeaveCutMode() = 0;

    // Split mode: on, and the entry being split.
    virtual bool SplitModeOn() const = 0;
    virtual const TAudioItem* SplitEntry() const = 0;
    // Leaves split mode, forgets its entry, zeroes the split points and
    // closes the split editor if it is showing.
    virtual void LeaveSplitMode() = 0;

    // The drivers a Convert command runs instead of the batch.
    virtual void ConvertSelection(int targetFormat) = 0;
    virtual void ConvertSplit(int targetFormat) = 0;
};

} // namespace kelvora
