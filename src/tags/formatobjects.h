#pragma once
// The one object per format class that the properties reader and the tag
// save share for the whole run. Each keeps what it read last; the tag save
// writes through the same objects, so a save into a file of the format just
// read carries that file's other tag contents along.
#include "tags/mp4tags.h"
#include "tags/taacfile.h"
#include "tags/tac3.h"
#include "tags/tflacfile.h"
#include "tags/tmonkey.h"
#include "tags/tmpegaudio.h"
#include "tags/tmpegplus.h"
#include "tags/toggvorbis.h"
#include "tags/toptimfrog.h"
#include "tags/tspeex.h"
#include "tags/ttta.h"
#include "tags/twavpackfile.h"
#include "tags/twmafile.h"

namespace kelvora {

// Which of the objects below; None when no reader ran.
enum class FormatObject { None, MPEGaudio, Monkey, FLAC, WAVPack, TTA, OptimFrog, AC3, Speex, WMA, OggVorbis, MPEGplus, AAC, MP4 };

struct FormatObjects {
    TMPEGaudio MPEGaudio;
    TMonkey Monkey;
    TFLACfile FLACfile;
    TWAVPackfile WAVPackfile;
    TTTA TTA;
    TOptimFrog OptimFrog;
    TAC3 AC3;
    TSpeex Speex;
    TWMAfile WMAfile;
    TOggVorbis OggVorbis;
    TMPEGplus MPEGplus;
    TAACfile AACfile;
    Mp4Tags Mp4;
    Mp4TagRecord Mp4Record;
};

} // namespace kelvora
