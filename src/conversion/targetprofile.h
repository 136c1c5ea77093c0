#pragma once
// Resolving a target format from the settings: its output rate, bit depth and
// channels, the label of its failure message, and its encoder parameters.
#include "conversion/conversionstate.h"
#include "settings/settings.h"

#include <filesystem>
#include <string>

namespace kelvora {

// The label in "Couldn't use" + label + " Encoder" (empty for APE).
std::string TargetLabel(int targetFormat);

// Fills the output format of the target from its sample-rate, bit-depth and
// channel choices; a choice outside its list leaves the profile's previous
// value. False for an unknown target.
bool ResolveOutputFormat(const Settings& settings, int targetFormat, TargetProfile& profile);
// Fills the fields ResolveOutputFormat left at 0 ("Same as source") from
// the source's rate, channels and bit depth (0 when it has none). A source
// with more channels than the target holds gets stereo, as does one whose
// speakers (sourceMask, see ChannelMaskFor) OGG has no layout for.
void ResolveSameAsSource(TargetProfile& profile, int sourceRate, int sourceChannels, int sourceBits,
                         uint32_t sourceMask = 0);

// The most channels a target holds: 8 for WAV, FLAC, WavPack, OGG and AAC,
// 2 for the others.
int MaxChannelsOf(int targetFormat);
// Why the source's channels cannot go into a lossless target set to "Same
// as source" (a profile from ResolveOutputFormat, OutChans 0) that holds
// fewer: a lossless conversion that quietly mixed them down would not be
// one. Empty when they can.
std::string ChannelRefusal(const TargetProfile& profile, int sourceChannels, const std::string& sourceName);
// The note the progress line shows when a source of more than two channels
// is mixed down to the resolved profile's channels; empty when it is not.
std::string DownmixNote(const TargetProfile& profile, int sourceChannels, const std::string& sourceName,
                        uint32_t sourceMask = 0);

// The whole profile for one output path: the output format, the label, and
// the encoder program's command line or the WMA encoder's flags and rate.
bool ResolveTarget(const Settings& settings, int targetFormat, const std::filesystem::path& output,
                   TargetProfile& profile);

} // namespace kelvora
