#pragma once
// What a test or a benchmark drives by hand in place of the sound card: the
// playback device (rendered, or closed to complete a disk driver's file) and
// the live effects the player would call as an entry starts and stops, and
// cut mode's selection and waveform scan, and the settings record set up
// for a test. The window and the console reach these only through the session.
#include "session/convertersession.h"

namespace kelvora {

struct SessionTestSeam {
    static LiveEffects& Live(ConverterSession& session) { return session.live_; }
    static PlaybackDevice& Device(ConverterSession& session) { return session.device_; }
    // The list's rows set up by hand (rows added at once, not through the
    // scans of AddFiles).
    static FileList& Rows(ConverterSession& session) { return session.list_; }
    // The settings record changed in place, past ApplySettings and its rules.
    static kelvora::Settings& SettingsRecord(ConverterSession& session) { return session.settings_; }
    // The cut selection the seek bar's drag would make, the waveform scan.
    static CutDriver& Cut(ConverterSession& session) { return session.modes_.Cut(); }
    // The analyser's frames fed by hand.
    static TSpectrum& Spectrum(ConverterSession& session) { return session.player_.Spectrum(); }
    // Playback into a device rendered by hand, which is never opened.
    static void PlayUnopenedDevice(ConverterSession& session) { session.player_.SetRequireOpenDevice(false); }
};

} // namespace kelvora
