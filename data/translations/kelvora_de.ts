<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kelvora::FileListModel</name>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>File Information</source>
        <translation>Dateiinformation</translation>
    </message>
</context>
<context>
    <name>kelvora::PlayerController</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmabout</name>
    <message>
        <source>About Kelvora</source>
        <translation>Über Kelvora</translation>
    </message>
    <message>
        <source>Running on:</source>
        <translation>Läuft mit:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>A batch audio converter: reads MP3, MP2, MP1, WAV, AIFF, OGG, WMA, FLAC, APE, WavPack, MPC, AAC, MP4/M4A, AC3, Speex, TTA, ADX, AIX, MIDI, tracker modules and CD tracks, and writes WAV, MP3, WMA, OGG, APE, FLAC, WavPack, MPC and AAC/MP4.</source>
        <translation>Ein Stapel-Audiokonverter: liest MP3, MP2, MP1, WAV, AIFF, OGG, WMA, FLAC, APE, WavPack, MPC, AAC, MP4/M4A, AC3, Speex, TTA, ADX, AIX, MIDI, Tracker-Module und CD-Titel und schreibt WAV, MP3, WMA, OGG, APE, FLAC, WavPack, MPC und AAC/MP4.</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmenc</name>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Open &amp;log</source>
        <translation>&amp;Protokoll öffnen</translation>
    </message>
    <message>
        <source>The run&apos;s log: each file with its result and the reason of a failure</source>
        <translation>Das Protokoll des Laufs: jede Datei mit ihrem Ergebnis und dem Grund eines Fehlers</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmmain</name>
    <message>
        <source>Convert to WAVE</source>
        <translation>In WAVE umwandeln</translation>
    </message>
    <message>
        <source>Convert to MP3</source>
        <translation>In MP3 umwandeln</translation>
    </message>
    <message>
        <source>Convert to OGG</source>
        <translation>In OGG umwandeln</translation>
    </message>
    <message>
        <source>Convert to WMA</source>
        <translation>In WMA umwandeln</translation>
    </message>
    <message>
        <source>Convert to APE</source>
        <translation>In APE umwandeln</translation>
    </message>
    <message>
        <source>Convert to FLAC</source>
        <translation>In FLAC umwandeln</translation>
    </message>
    <message>
        <source>Convert to WavPack</source>
        <translation>In WavPack umwandeln</translation>
    </message>
    <message>
        <source>Convert to WavPAck</source>
        <translation>In WavPack umwandeln</translation>
    </message>
    <message>
        <source>Convert to MPC</source>
        <translation>In MPC umwandeln</translation>
    </message>
    <message>
        <source>Convert to AAC/MP4</source>
        <translation>In AAC/MP4 umwandeln</translation>
    </message>
    <message>
        <source>Convert  to AAC/MP4</source>
        <translation>In AAC/MP4 umwandeln</translation>
    </message>
    <message>
        <source>Convert to Opus</source>
        <translation>In Opus umwandeln</translation>
    </message>
    <message>
        <source>Convert to ALAC</source>
        <translation>In ALAC umwandeln</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Umwandeln</translation>
    </message>
    <message>
        <source>Convert the checked files</source>
        <translation>Die markierten Dateien umwandeln</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add audio files to the list</source>
        <translation>Audiodateien zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected files from the list</source>
        <translation>Die ausgewählten Dateien aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Play the selected file</source>
        <translation>Die ausgewählte Datei abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Pause playback</source>
        <translation>Wiedergabe anhalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop playback</source>
        <translation>Wiedergabe beenden</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Show and edit the tags of the selected file</source>
        <translation>Die Tags der ausgewählten Datei zeigen und bearbeiten</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Output formats, effects and folders</source>
        <translation>Ausgabeformate, Effekte und Ordner</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Open the manual</source>
        <translation>Das Handbuch öffnen</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Add every audio file of a folder and its subfolders</source>
        <translation>Alle Audiodateien eines Ordners und seiner Unterordner hinzufügen</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Datei entfernen</translation>
    </message>
    <message>
        <source>Clear File List</source>
        <translation>Dateiliste leeren</translation>
    </message>
    <message>
        <source>Remove every file from the list</source>
        <translation>Alle Dateien aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Check and select every file</source>
        <translation>Alle Dateien markieren und auswählen</translation>
    </message>
    <message>
        <source>Select None</source>
        <translation>Keine auswählen</translation>
    </message>
    <message>
        <source>Uncheck every file</source>
        <translation>Die Markierung aller Dateien aufheben</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>Auswahl umkehren</translation>
    </message>
    <message>
        <source>Invert the check marks</source>
        <translation>Die Markierungen umkehren</translation>
    </message>
    <message>
        <source>Item UP</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move the current file up</source>
        <translation>Die aktuelle Datei nach oben schieben</translation>
    </message>
    <message>
        <source>Item Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move the current file down</source>
        <translation>Die aktuelle Datei nach unten schieben</translation>
    </message>
    <message>
        <source>Cut Audio</source>
        <translation>Audio schneiden</translation>
    </message>
    <message>
        <source>Convert a part of the selected file</source>
        <translation>Einen Teil der ausgewählten Datei umwandeln</translation>
    </message>
    <message>
        <source>Split Audio</source>
        <translation>Audio teilen</translation>
    </message>
    <message>
        <source>Split the selected file at time stamps</source>
        <translation>Die ausgewählte Datei an Zeitmarken teilen</translation>
    </message>
    <message>
        <source>Convert to CUE</source>
        <translation>In CUE umwandeln</translation>
    </message>
    <message>
        <source>Calculate ReplayGain</source>
        <translation>ReplayGain berechnen</translation>
    </message>
    <message>
        <source>Measure the checked files and write ReplayGain tags into them (only the tags change)</source>
        <translation>Die markierten Dateien messen und ReplayGain-Tags hineinschreiben (nur die Tags ändern sich)</translation>
    </message>
    <message>
        <source>Set Output Folder</source>
        <translation>Ausgabeordner festlegen</translation>
    </message>
    <message>
        <source>Go to Output Folder</source>
        <translation>Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>Contents and Index</source>
        <translation>Inhalt und Index</translation>
    </message>
    <message>
        <source>Web Site</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>Mail Us</source>
        <translation>E-Mail an uns</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Add Audio File</source>
        <translation>Audiodatei hinzufügen</translation>
    </message>
    <message>
        <source>Play Audio File</source>
        <translation>Audiodatei abspielen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Action</source>
        <translation>&amp;Aktion</translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Spectrum of what is playing; click to switch its style</source>
        <translation>Spektrum der Wiedergabe; Klick wechselt die Darstellung</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmoption</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Select a directory to store output files</source>
        <translation>Einen Ordner für die Ausgabedateien wählen</translation>
    </message>
    <message>
        <source>Use Custom Sound Font (SF2) for MIDI:</source>
        <translation>Eigene Soundfont (SF2) für MIDI verwenden:</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>Stan&amp;dard</translation>
    </message>
    <message>
        <source>Set the controls of this page to their default values</source>
        <translation>Die Einstellungen dieser Seite auf ihre Standardwerte setzen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Anwenden</translation>
    </message>
    <message>
        <source>Save the settings and close</source>
        <translation>Die Einstellungen speichern und schließen</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Close; the changes stay in effect until the program ends but are not saved</source>
        <translation>Schließen; die Änderungen gelten bis zum Programmende, werden aber nicht gespeichert</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmprop</name>
    <message>
        <source>Property</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>File Type:</source>
        <translation>Dateityp:</translation>
    </message>
    <message>
        <source>File Path:</source>
        <translation>Dateipfad:</translation>
    </message>
    <message>
        <source>File Length:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Dateigröße:</translation>
    </message>
    <message>
        <source>File Info:</source>
        <translation>Dateiinfo:</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>The genre: one of the standard genres, or the text the file carries</source>
        <translation>Das Genre: eines der Standardgenres oder der Text, den die Datei trägt</translation>
    </message>
    <message>
        <source>The year; an ID3v1 tag keeps only four characters</source>
        <translation>Das Jahr; ein ID3v1-Tag behält nur vier Zeichen</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Interpret:</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Jahr:</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Close without writing the tag</source>
        <translation>Schließen, ohne das Tag zu schreiben</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Anwenden</translation>
    </message>
    <message>
        <source>Write the tag values into the file and close</source>
        <translation>Die Tag-Werte in die Datei schreiben und schließen</translation>
    </message>
    <message>
        <source>This file&apos;s ID3v1 tag holds Western European text only: the characters it cannot hold would be written as &quot;?&quot;.

Write the tag anyway?</source>
        <translation>Das ID3v1-Tag dieser Datei fasst nur westeuropäischen Text: Zeichen, die es nicht fassen kann, würden als „?“ geschrieben.

Das Tag trotzdem schreiben?</translation>
    </message>
</context>
<context>
    <name>kelvora::Tfrmsplit</name>
    <message>
        <source>Split Editor</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Hours from the start of the file</source>
        <translation>Stunden ab dem Anfang der Datei</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>The file is cut at the checked time-stamps; select one to load its time above</source>
        <translation>Die Datei wird an den markierten Zeitmarken geschnitten; eine ausgewählte lädt ihre Zeit oben</translation>
    </message>
    <message>
        <source>Add time-stamp </source>
        <translation>Zeitmarke hinzufügen </translation>
    </message>
    <message>
        <source>Del time-stamp </source>
        <translation>Zeitmarke löschen </translation>
    </message>
    <message>
        <source>Edit time-stamp </source>
        <translation>Zeitmarke ändern </translation>
    </message>
    <message>
        <source>Add the time above as a split point</source>
        <translation>Die Zeit oben als Teilungspunkt hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected time-stamp (Delete)</source>
        <translation>Die ausgewählte Zeitmarke entfernen (Entf)</translation>
    </message>
    <message>
        <source>Give the selected time-stamp the time above</source>
        <translation>Der ausgewählten Zeitmarke die Zeit oben geben</translation>
    </message>
</context>
<context>
    <name>kelvora::options::EqualizerPage</name>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>%1 Hz band, +18 dB at the top to -18 dB at the bottom</source>
        <translation>Band %1 Hz, oben +18 dB bis unten -18 dB</translation>
    </message>
    <message>
        <source>Gain, +12 dB at the top to -12 dB at the bottom</source>
        <translation>Verstärkung, oben +12 dB bis unten -12 dB</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Enabled Equalizer</source>
        <translation>Equalizer eingeschaltet</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Voreinstellung:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::MiscPage</name>
    <message>
        <source>Misc Settings</source>
        <translation>Sonstige Einstellungen</translation>
    </message>
    <message>
        <source>The format of the toolbar&apos;s Convert button</source>
        <translation>Das Format der Schaltfläche Umwandeln in der Werkzeugleiste</translation>
    </message>
    <message>
        <source>Default Output format :</source>
        <translation>Standard-Ausgabeformat :</translation>
    </message>
    <message>
        <source>What a conversion in cut mode writes: the selection or everything but it</source>
        <translation>Was eine Umwandlung im Schneidemodus schreibt: die Auswahl oder alles außer ihr</translation>
    </message>
    <message>
        <source>Default cut action:</source>
        <translation>Standard-Schnittaktion:</translation>
    </message>
    <message>
        <source>Play Mode:</source>
        <translation>Wiedergabemodus:</translation>
    </message>
    <message>
        <source>The sound font used to play and convert MIDI files</source>
        <translation>Die Soundfont zum Abspielen und Umwandeln von MIDI-Dateien</translation>
    </message>
    <message>
        <source>Choose a sound font file (SF2/SF2PACK)</source>
        <translation>Eine Soundfont-Datei wählen (SF2/SF2PACK)</translation>
    </message>
    <message>
        <source>Use Custom Sound Font (SF2) for MIDI:</source>
        <translation>Eigene Soundfont (SF2) für MIDI verwenden:</translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation>Skin:</translation>
    </message>
    <message>
        <source>Rotates the colours of the skin (0 to 360 degrees)</source>
        <translation>Dreht die Farben des Skins (0 bis 360 Grad)</translation>
    </message>
    <message>
        <source>Skin HUE:</source>
        <translation>Skin-Farbton:</translation>
    </message>
    <message>
        <source>Allow damaged input</source>
        <translation>Beschädigte Eingaben zulassen</translation>
    </message>
    <message>
        <source>Keep an output even when more than a second of its source was damaged and skipped; any damage is reported either way</source>
        <translation>Eine Ausgabe behalten, auch wenn mehr als eine Sekunde ihrer Quelle beschädigt war und übersprungen wurde; jeder Schaden wird in jedem Fall gemeldet</translation>
    </message>
</context>
</TS>
