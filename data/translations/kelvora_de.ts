<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Engine</name>
    <message>
        <source>Cannot start default Playback device!</source>
        <translation>Das Standard-Wiedergabegerät kann nicht gestartet werden!</translation>
    </message>
    <message>
        <source>%1: not found</source>
        <translation>%1: nicht gefunden</translation>
    </message>
    <message>
        <source>%1: not a file</source>
        <translation>%1: keine Datei</translation>
    </message>
    <message>
        <source>%1: %2 files are added with Add or by dropping them on the list</source>
        <translation>%1: %2-Dateien werden mit „Hinzufügen“ oder durch Ziehen auf die Liste hinzugefügt</translation>
    </message>
    <message>
        <source>%1: not supported (a file without an extension)</source>
        <translation>%1: nicht unterstützt (eine Datei ohne Endung)</translation>
    </message>
    <message>
        <source>%1: not supported (%2 is no audio type Kelvora opens)</source>
        <translation>%1: nicht unterstützt (%2 ist kein Audiotyp, den Kelvora öffnet)</translation>
    </message>
    <message>
        <source>%1: not supported (no decoder reads it: damaged, or not audio of its type)</source>
        <translation>%1: nicht unterstützt (kein Decoder kann sie lesen: beschädigt oder kein Audio dieses Typs)</translation>
    </message>
    <message>
        <source>This file was not added:</source>
        <translation>Diese Datei wurde nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>Diese Dateien wurden nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>Total selected:</source>
        <translation>Ausgewählt:</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Adding files: %1 of %2</source>
        <translation>Dateien werden hinzugefügt: %1 von %2</translation>
    </message>
    <message>
        <source>Convert Audio Files to %1 Files</source>
        <translation>Audiodateien in %1-Dateien umwandeln</translation>
    </message>
    <message>
        <source>Not Find %1</source>
        <translation>Nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t use%1 Encoder</source>
        <translation>Der Encoder %1 konnte nicht verwendet werden</translation>
    </message>
    <message>
        <source> +%1 more</source>
        <translation> +%1 weitere</translation>
    </message>
    <message>
        <source>Please add audio file to list!</source>
        <translation>Bitte fügen Sie der Liste Audiodateien hinzu!</translation>
    </message>
    <message>
        <source>Please select audio files to convert!</source>
        <translation>Bitte wählen Sie die umzuwandelnden Audiodateien aus!</translation>
    </message>
    <message>
        <source>Cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Umwandlung läuft</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>„%1“ kann nicht nach „%2“ kopiert werden: %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2 s of damaged audio were skipped</source>
        <translation>„%1“: %2 s beschädigtes Audio wurden übersprungen</translation>
    </message>
    <message>
        <source>; the output was not kept (Allow damaged input keeps it)</source>
        <translation>; die Ausgabe wurde nicht behalten („Beschädigte Eingaben zulassen“ behält sie)</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to the trash: %2</source>
        <translation>„%1“ kann nicht in den Papierkorb verschoben werden: %2</translation>
    </message>
    <message>
        <source>Convert Audio Files to CUE Files</source>
        <translation>Audiodateien in CUE-Dateien umwandeln</translation>
    </message>
    <message>
        <source>Couldn&apos;t use Encoder</source>
        <translation>Der Encoder konnte nicht verwendet werden</translation>
    </message>
    <message>
        <source>Encoder Write Data Error</source>
        <translation>Fehler beim Schreiben der Daten in den Encoder</translation>
    </message>
    <message>
        <source>Cannot set dsp!</source>
        <translation>Die Effekte können nicht eingestellt werden!</translation>
    </message>
    <message>
        <source>Measuring loudness</source>
        <translation>Lautheit wird gemessen</translation>
    </message>
    <message>
        <source>Measuring loudness: first pass</source>
        <translation>Lautheit wird gemessen: erster Durchgang</translation>
    </message>
    <message>
        <source>Measure loudness: %1 of %2</source>
        <translation>Lautheit messen: %1 von %2</translation>
    </message>
    <message>
        <source>%1: silent or not measured, converted without a loudness gain</source>
        <translation>%1: still oder nicht gemessen, ohne Lautheitsanpassung umgewandelt</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Out name for CUE: &quot;%1&quot; is not a file name: it holds a &quot;/&quot;.</source>
        <translation>Ausgabename für CUE: „%1“ ist kein Dateiname: Er enthält ein „/“.</translation>
    </message>
    <message>
        <source>Out name for CUE: please enter a name for the joined image.</source>
        <translation>Ausgabename für CUE: Bitte geben Sie einen Namen für das zusammengefügte Abbild ein.</translation>
    </message>
    <message>
        <source>Out name for CUE: &quot;%1&quot; is not a file name: please enter a name for the joined image.</source>
        <translation>Ausgabename für CUE: „%1“ ist kein Dateiname: Bitte geben Sie einen Namen für das zusammengefügte Abbild ein.</translation>
    </message>
    <message>
        <source>Out name for CUE: &quot;%1&quot; is too long: a file name holds %2 bytes, this one %3.</source>
        <translation>Ausgabename für CUE: „%1“ ist zu lang: Ein Dateiname fasst %2 Bytes, dieser hat %3.</translation>
    </message>
    <message>
        <source>Error creating stream!</source>
        <translation>Fehler beim Öffnen des Datenstroms!</translation>
    </message>
    <message>
        <source>User Cancel Converting</source>
        <translation>Umwandlung vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no audio</source>
        <translation>„%1“ enthält kein Audio</translation>
    </message>
    <message>
        <source>Track %1 of &quot;%2&quot; at %3 has no length: it was skipped</source>
        <translation>Titel %1 von „%2“ bei %3 hat keine Länge: Er wurde übersprungen</translation>
    </message>
    <message>
        <source>The selection from %1 to %2 covers all of &quot;%3&quot;: nothing is left to convert</source>
        <translation>Die Auswahl von %1 bis %2 umfasst ganz „%3“: Es bleibt nichts zum Umwandeln übrig</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the encoder wrote no file.</source>
        <translation>„%1“: Der Encoder hat keine Datei geschrieben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged: %2.</source>
        <translation>„%1“ ist beschädigt: %2.</translation>
    </message>
    <message>
        <source>frame %1 is missing or damaged at byte %2</source>
        <translation>Frame %1 fehlt oder ist bei Byte %2 beschädigt</translation>
    </message>
    <message>
        <source>the metadata is cut short at byte %2</source>
        <translation>die Metadaten brechen bei Byte %2 ab</translation>
    </message>
    <message>
        <source>a block is cut short at byte %1</source>
        <translation>ein Block bricht bei Byte %1 ab</translation>
    </message>
    <message>
        <source>a block is missing before byte %1</source>
        <translation>vor Byte %1 fehlt ein Block</translation>
    </message>
    <message>
        <source>the blocks stop at byte %1</source>
        <translation>die Blöcke enden bei Byte %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds %2 of the %3 given to the encoder.</source>
        <translation>„%1“ enthält %2 der %3, die dem Encoder übergeben wurden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not decode to the audio given to the encoder.</source>
        <translation>„%1“ dekodiert nicht zu dem Audio, das dem Encoder übergeben wurde.</translation>
    </message>
    <message>
        <source>Error Get Data!</source>
        <translation>Fehler beim Lesen der Daten!</translation>
    </message>
    <message>
        <source>Used time:</source>
        <translation>Verstrichene Zeit:</translation>
    </message>
    <message>
        <source>Time left:</source>
        <translation>Restzeit:</translation>
    </message>
    <message>
        <source>Convert Completed</source>
        <translation>Umwandlung abgeschlossen</translation>
    </message>
    <message>
        <source>Convert and Split Audio Files</source>
        <translation>Audiodateien umwandeln und teilen</translation>
    </message>
    <message>
        <source>time-stamp:%1 &gt; FileLength:%2</source>
        <translation>Zeitmarke:%1 &gt; Dateilänge:%2</translation>
    </message>
    <message>
        <source>time-stamp have added</source>
        <translation>Diese Zeitmarke gibt es schon</translation>
    </message>
    <message>
        <source>No more than %1 time-stamps can be added</source>
        <translation>Es können höchstens %1 Zeitmarken hinzugefügt werden</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has %2 channels; %3 holds at most %4. Choose Mono or Stereo for %3 in the options to mix it down.</source>
        <translation>„%1“ hat %2 Kanäle; %3 fasst höchstens %4. Wählen Sie in den Optionen für %3 Mono oder Stereo, um sie herunterzumischen.</translation>
    </message>
    <message>
        <source>mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 Kanäle</translation>
    </message>
    <message>
        <source>%1 holds at most %2 channels</source>
        <translation>%1 fasst höchstens %2 Kanäle</translation>
    </message>
    <message>
        <source>%1 has no layout for these speakers</source>
        <translation>%1 hat keine Anordnung für diese Lautsprecher</translation>
    </message>
    <message>
        <source>as the %1 options ask</source>
        <translation>wie es die %1-Optionen verlangen</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2 channels mixed down to %3 (%4)</source>
        <translation>„%1“: %2 Kanäle auf %3 heruntergemischt (%4)</translation>
    </message>
    <message>
        <source>Scan File&apos;s Peak %1% Please Wait</source>
        <translation>Spitzenpegel wird ermittelt: %1% – bitte warten</translation>
    </message>
    <message>
        <source>Welcome to use Brimtone</source>
        <translation>Willkommen bei Brimtone</translation>
    </message>
    <message>
        <source>Error playing stream!</source>
        <translation>Fehler beim Abspielen des Datenstroms!</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is silent throughout: it has no ReplayGain track gain</source>
        <translation>„%1“ ist durchgehend still: Es hat keine ReplayGain-Titelverstärkung</translation>
    </message>
    <message>
        <source>Cannot write the ReplayGain tags of &quot;%1&quot;</source>
        <translation>Die ReplayGain-Tags von „%1“ können nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Add and check a file to see the name it gets.</source>
        <translation>Fügen Sie eine Datei hinzu und markieren Sie sie, um den Namen zu sehen, den sie erhält.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; becomes %2</source>
        <translation>„%1“ wird zu %2</translation>
    </message>
    <message>
        <source>The tracks of a CUE image share its file: ReplayGain tags go into the files of a conversion (Write ReplayGain tags)</source>
        <translation>Die Titel eines CUE-Abbilds teilen sich dessen Datei: ReplayGain-Tags kommen in die Dateien einer Umwandlung („ReplayGain-Tags schreiben“)</translation>
    </message>
    <message>
        <source>Please select audio files to calculate ReplayGain for!</source>
        <translation>Bitte wählen Sie die Audiodateien aus, für die ReplayGain berechnet werden soll!</translation>
    </message>
    <message>
        <source>Calculating ReplayGain</source>
        <translation>ReplayGain wird berechnet</translation>
    </message>
    <message>
        <source>Calculate ReplayGain</source>
        <translation>ReplayGain berechnen</translation>
    </message>
    <message>
        <source>ReplayGain:</source>
        <translation>ReplayGain:</translation>
    </message>
    <message>
        <source>ReplayGain tags written to %1 of %2 files</source>
        <translation>ReplayGain-Tags in %1 von %2 Dateien geschrieben</translation>
    </message>
    <message>
        <source>Select Audio Files</source>
        <translation>Audiodateien auswählen</translation>
    </message>
    <message>
        <source>Drag Audio files Here</source>
        <translation>Audiodateien hierher ziehen</translation>
    </message>
    <message>
        <source>Total Selected:0</source>
        <translation>Ausgewählt:0</translation>
    </message>
    <message>
        <source>Select a folder to add audio files</source>
        <translation>Ordner wählen, dessen Audiodateien hinzugefügt werden</translation>
    </message>
    <message>
        <source>Convert File:</source>
        <translation>Umwandeln:</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Convert Audio Files</source>
        <translation>Audiodateien umwandeln</translation>
    </message>
    <message>
        <source>% Done</source>
        <translation>% erledigt</translation>
    </message>
    <message>
        <source>Low Pass</source>
        <translation>Tiefpass</translation>
    </message>
    <message>
        <source>High Pass</source>
        <translation>Hochpass</translation>
    </message>
    <message>
        <source>Band Pass</source>
        <translation>Bandpass</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalisieren</translation>
    </message>
    <message>
        <source>Pasue Playing</source>
        <translation>Wiedergabe anhalten</translation>
    </message>
    <message>
        <source>Resume Playing</source>
        <translation>Wiedergabe fortsetzen</translation>
    </message>
    <message>
        <source>The CUE track starting at %1 lies outside &quot;%3&quot; (%4 long)</source>
        <translation>Der CUE-Titel ab %1 liegt außerhalb von „%3“ (%4 lang)</translation>
    </message>
    <message>
        <source>The segment from %1 to %2 lies outside &quot;%3&quot; (%4 long)</source>
        <translation>Der Abschnitt von %1 bis %2 liegt außerhalb von „%3“ (%4 lang)</translation>
    </message>
    <message>
        <source>The segment from %1 lies outside &quot;%3&quot; (%4 long)</source>
        <translation>Der Abschnitt ab %1 liegt außerhalb von „%3“ (%4 lang)</translation>
    </message>
    <message>
        <source>The selection from %1 to %2 lies outside &quot;%3&quot; (%4 long)</source>
        <translation>Die Auswahl von %1 bis %2 liegt außerhalb von „%3“ (%4 lang)</translation>
    </message>
    <message>
        <source>The selection from %1 lies outside &quot;%3&quot; (%4 long)</source>
        <translation>Die Auswahl ab %1 liegt außerhalb von „%3“ (%4 lang)</translation>
    </message>
    <message>
        <source>%1: album at %2, gain %3 to reach %4</source>
        <translation>%1: Album bei %2, Verstärkung %3, um %4 zu erreichen</translation>
    </message>
    <message>
        <source>%1: track at %2, gain %3 to reach %4</source>
        <translation>%1: Titel bei %2, Verstärkung %3, um %4 zu erreichen</translation>
    </message>
    <message>
        <source>%1: album at %2, gain %3 (lowered from %4 so that the true peak stays under %5: it reaches %6, not %7)</source>
        <translation>%1: Album bei %2, Verstärkung %3 (von %4 abgesenkt, damit der True Peak unter %5 bleibt: erreicht werden %6 statt %7)</translation>
    </message>
    <message>
        <source>%1: track at %2, gain %3 (lowered from %4 so that the true peak stays under %5: it reaches %6, not %7)</source>
        <translation>%1: Titel bei %2, Verstärkung %3 (von %4 abgesenkt, damit der True Peak unter %5 bleibt: erreicht werden %6 statt %7)</translation>
    </message>
    <message>
        <source>Cannot start the sound system. </source>
        <translation>Das Soundsystem kann nicht gestartet werden. </translation>
    </message>
    <message>
        <source>Invalid CUE sheet time &quot;%1&quot;</source>
        <translation>Ungültige Zeitangabe „%1“ im CUE-Sheet</translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>a zero byte: the sheet is neither 8-bit text nor UTF-16</source>
        <translation>ein Null-Byte: Das Sheet ist weder 8-Bit-Text noch UTF-16</translation>
    </message>
    <message>
        <source>a NUL character: the sheet is not text</source>
        <translation>ein NUL-Zeichen: Das Sheet ist kein Text</translation>
    </message>
    <message>
        <source>the track has no INDEX 01 line</source>
        <translation>der Titel hat keine INDEX-01-Zeile</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a track number</source>
        <translation>„%1“ ist keine Titelnummer</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an index</source>
        <translation>„%1“ ist kein Index</translation>
    </message>
    <message>
        <source>the time %1 lies before the track in front of it</source>
        <translation>die Zeit %1 liegt vor dem vorhergehenden Titel</translation>
    </message>
    <message>
        <source>the time %1 lies before the track&apos;s INDEX 00</source>
        <translation>die Zeit %1 liegt vor dem INDEX 00 des Titels</translation>
    </message>
    <message>
        <source>Cannot add the CUE sheet &quot;%1&quot;: </source>
        <translation>Das CUE-Sheet „%1“ kann nicht hinzugefügt werden: </translation>
    </message>
    <message>
        <source>it has more than %1 tracks</source>
        <translation>es hat mehr als %1 Titel</translation>
    </message>
    <message>
        <source>none of its %1 lines is a TRACK with an INDEX 01</source>
        <translation>keine seiner %1 Zeilen ist ein TRACK mit einem INDEX 01</translation>
    </message>
    <message>
        <source>Cannot add the CUE sheet &quot;%1&quot;: the file is too large</source>
        <translation>Das CUE-Sheet „%1“ kann nicht hinzugefügt werden: Die Datei ist zu groß</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>the track starts at %1, past the end of &quot;%2&quot; (%3)</source>
        <translation>der Titel beginnt bei %1, nach dem Ende von „%2“ (%3)</translation>
    </message>
    <message>
        <source>Cannot save the CUE sheet into &quot;%1&quot;. %2</source>
        <translation>Das CUE-Sheet kann nicht in „%1“ gespeichert werden. %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is of a kind that takes no ReplayGain tag</source>
        <translation>„%1“ ist von einer Art, die kein ReplayGain-Tag aufnimmt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is silent throughout: it was left as it is</source>
        <translation>„%1“ ist durchgehend still: Die Datei blieb, wie sie ist</translation>
    </message>
    <message>
        <source>it cannot be read back</source>
        <translation>sie lässt sich nicht zurücklesen</translation>
    </message>
    <message>
        <source>it holds no audio</source>
        <translation>sie enthält kein Audio</translation>
    </message>
    <message>
        <source>it holds no audio that can be decoded</source>
        <translation>sie enthält kein dekodierbares Audio</translation>
    </message>
    <message>
        <source>Unsupported PCM format.</source>
        <translation>Nicht unterstütztes PCM-Format.</translation>
    </message>
    <message>
        <source>Cannot write the tags of &quot;%1&quot;</source>
        <translation>Die Tags von „%1“ können nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;.</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Cannot load %1: %2</source>
        <translation>%1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>Cannot load %1: it has no %2</source>
        <translation>%1 kann nicht geladen werden: Es fehlt %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot; (%2).</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>Cannot open the sound device. </source>
        <translation>Das Audiogerät kann nicht geöffnet werden. </translation>
    </message>
    <message>
        <source>Unsupported PCM format for the encoder program.</source>
        <translation>Das Encoder-Programm unterstützt dieses PCM-Format nicht.</translation>
    </message>
    <message>
        <source>Cannot find the program &quot;%1&quot;.</source>
        <translation>Das Programm „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Cannot create a pipe. </source>
        <translation>Eine Pipe kann nicht angelegt werden. </translation>
    </message>
    <message>
        <source>Cannot start &quot;%1&quot;. %2</source>
        <translation>„%1“ kann nicht gestartet werden. %2</translation>
    </message>
    <message>
        <source>%1 stopped reading its input</source>
        <translation>%1 hat aufgehört, seine Eingabe zu lesen</translation>
    </message>
    <message>
        <source>%1 was stopped</source>
        <translation>%1 wurde angehalten</translation>
    </message>
    <message>
        <source>%1 did not exit within %2 s after its input ended</source>
        <translation>%1 hat sich %2 s nach dem Ende seiner Eingabe nicht beendet</translation>
    </message>
    <message>
        <source>%1 was killed by signal %2 (%3)</source>
        <translation>%1 wurde durch Signal %2 (%3) beendet</translation>
    </message>
    <message>
        <source>%1 exited with status %2</source>
        <translation>%1 hat sich mit Status %2 beendet</translation>
    </message>
    <message>
        <source>%1 exited before reading all of its input</source>
        <translation>%1 hat sich beendet, bevor es seine ganze Eingabe gelesen hat</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 hat aufgehört</translation>
    </message>
    <message>
        <source>A WAV file cannot hold more than 4 GiB.</source>
        <translation>Eine WAV-Datei kann nicht mehr als 4 GiB aufnehmen.</translation>
    </message>
    <message>
        <source>The WMA encoder is not available in this FFmpeg build.</source>
        <translation>Der WMA-Encoder fehlt in diesem FFmpeg-Build.</translation>
    </message>
    <message>
        <source>The WMA encoder supports mono and stereo only.</source>
        <translation>Der WMA-Encoder unterstützt nur Mono und Stereo.</translation>
    </message>
    <message>
        <source>The WMA encoder supports sample rates up to 48000 Hz only.</source>
        <translation>Der WMA-Encoder unterstützt nur Abtastraten bis 48000 Hz.</translation>
    </message>
    <message>
        <source>The WMA encoder does not accept %1 kbit/s at %2 Hz (%3).</source>
        <translation>Der WMA-Encoder nimmt %1 kbit/s bei %2 Hz nicht an (%3).</translation>
    </message>
    <message>
        <source>The WMA encoder does not accept %1 kbit/s at %2 Hz.</source>
        <translation>Der WMA-Encoder nimmt %1 kbit/s bei %2 Hz nicht an.</translation>
    </message>
    <message>
        <source>The ASF writer is not available (%1).</source>
        <translation>Der ASF-Writer ist nicht verfügbar (%1).</translation>
    </message>
    <message>
        <source>The pattern has a &quot;]&quot; without its &quot;[&quot;.</source>
        <translation>Das Muster hat ein „]“ ohne sein „[“.</translation>
    </message>
    <message>
        <source>The pattern has a &quot;%&quot; without its closing &quot;%&quot;.</source>
        <translation>Das Muster hat ein „%“ ohne sein schließendes „%“.</translation>
    </message>
    <message>
        <source>The pattern has no field %%1%.</source>
        <translation>Das Muster kennt kein Feld %%1%.</translation>
    </message>
    <message>
        <source>The pattern has a &quot;[&quot; without its &quot;]&quot;.</source>
        <translation>Das Muster hat ein „[“ ohne sein „]“.</translation>
    </message>
    <message>
        <source>The pattern is empty.</source>
        <translation>Das Muster ist leer.</translation>
    </message>
    <message>
        <source>Can not save APE tag to: </source>
        <translation>Der APE-Tag kann nicht in diese Datei gespeichert werden: </translation>
    </message>
    <message>
        <source>Can not save ID3V1 tag to: </source>
        <translation>Der ID3v1-Tag kann nicht in diese Datei gespeichert werden: </translation>
    </message>
    <message>
        <source>Can not save ID3V2 tag to: </source>
        <translation>Der ID3v2-Tag kann nicht in diese Datei gespeichert werden: </translation>
    </message>
    <message>
        <source>Can not save FLAC tag to: </source>
        <translation>Der FLAC-Tag kann nicht in diese Datei gespeichert werden: </translation>
    </message>
    <message>
        <source>Could not save WMA Tag to </source>
        <translation>Der WMA-Tag konnte nicht gespeichert werden in </translation>
    </message>
    <message>
        <source>Could not save OGG Tag to </source>
        <translation>Der OGG-Tag konnte nicht gespeichert werden in </translation>
    </message>
    <message>
        <source>Can not save MP4 tag to: </source>
        <translation>Der MP4-Tag kann nicht in diese Datei gespeichert werden: </translation>
    </message>
</context>
<context>
    <name>kelvora::DesktopHelp</name>
    <message>
        <source>Cannot find the Kelvora manual (index.html) of the program in %1</source>
        <translation>Das Kelvora-Handbuch (index.html) des Programms wurde in %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Cannot open %1: the desktop has no program for it</source>
        <translation>%1 kann nicht geöffnet werden: Die Arbeitsumgebung hat kein Programm dafür</translation>
    </message>
</context>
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
    <name>kelvora::ListItems</name>
    <message>
        <source>File&apos;s original name (not change file name)</source>
        <translation>Ursprünglicher Dateiname (Dateiname nicht ändern)</translation>
    </message>
    <message>
        <source>CD track&apos;s name (like track1,track2,etc)</source>
        <translation>Name des CD-Titels (wie track1, track2 usw.)</translation>
    </message>
    <message>
        <source>CUE track&apos;s number and title (like 01 - Title)</source>
        <translation>Titelnummer und -name aus dem CUE-Sheet (wie 01 - Titel)</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Number it</source>
        <translation>Nummerieren</translation>
    </message>
    <message>
        <source>Replace it</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Skip it</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Convert Select Part</source>
        <translation>Auswahl umwandeln</translation>
    </message>
    <message>
        <source>Convert Invert Select Part</source>
        <translation>Alles außer der Auswahl umwandeln</translation>
    </message>
    <message>
        <source>Just stop after end playing</source>
        <translation>Am Ende anhalten</translation>
    </message>
    <message>
        <source>RePlay after end playing</source>
        <translation>Am Ende von vorn abspielen</translation>
    </message>
    <message>
        <source>Play next song after end playing</source>
        <translation>Am Ende den nächsten Titel abspielen</translation>
    </message>
    <message>
        <source>Adaptive (peak follower)</source>
        <translation>Adaptiv (folgt den Spitzen)</translation>
    </message>
    <message>
        <source>To loudness target</source>
        <translation>Auf Lautheitsziel</translation>
    </message>
    <message>
        <source>Other (LUFS):</source>
        <translation>Anderes (LUFS):</translation>
    </message>
    <message>
        <source>No album gain (track gain only)</source>
        <translation>Keine Album-Verstärkung (nur je Titel)</translation>
    </message>
    <message>
        <source>The files of one folder or the tracks of one CUE image</source>
        <translation>Die Dateien eines Ordners oder die Titel eines CUE-Abbilds</translation>
    </message>
    <message>
        <source>All files of the run as one album</source>
        <translation>Alle Dateien des Durchlaufs als ein Album</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ohne</translation>
    </message>
    <message>
        <source>Triangular (TPDF)</source>
        <translation>Dreiecksverteilt (TPDF)</translation>
    </message>
    <message>
        <source>Noise-shaped TPDF</source>
        <translation>Rauschgeformtes TPDF</translation>
    </message>
    <message>
        <source>(Default)</source>
        <translation>(Standard)</translation>
    </message>
    <message>
        <source>Classical</source>
        <translation>Klassik</translation>
    </message>
    <message>
        <source>Club</source>
        <translation>Club</translation>
    </message>
    <message>
        <source>Dance</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>Full Bass</source>
        <translation>Volle Bässe</translation>
    </message>
    <message>
        <source>Full Bass &amp; Treble</source>
        <translation>Volle Bässe &amp; Höhen</translation>
    </message>
    <message>
        <source>Full Treble</source>
        <translation>Volle Höhen</translation>
    </message>
    <message>
        <source>Labtop</source>
        <translation>Laptop</translation>
    </message>
    <message>
        <source>Large Hall</source>
        <translation>Großer Saal</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Loudness</translation>
    </message>
    <message>
        <source>Party</source>
        <translation>Party</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>Reggae</source>
        <translation>Reggae</translation>
    </message>
    <message>
        <source>Rock</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>Ska</source>
        <translation>Ska</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>Sanft</translation>
    </message>
    <message>
        <source>Soft Rock</source>
        <translation>Soft Rock</translation>
    </message>
    <message>
        <source>Techno</source>
        <translation>Techno</translation>
    </message>
    <message>
        <source>Same as source</source>
        <translation>Wie die Quelle</translation>
    </message>
    <message>
        <source>mono</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>stereo</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Joint Stereo</source>
        <translation>Joint Stereo</translation>
    </message>
    <message>
        <source>Forced Joint Stereo</source>
        <translation>Erzwungenes Joint Stereo</translation>
    </message>
    <message>
        <source>Joint stereo mid/side</source>
        <translation>Joint Stereo Mitte/Seite</translation>
    </message>
    <message>
        <source>Joint stereo left/right</source>
        <translation>Joint Stereo links/rechts</translation>
    </message>
    <message>
        <source>medium (VBR)</source>
        <translation>medium (VBR)</translation>
    </message>
    <message>
        <source>standard (VBR)</source>
        <translation>standard (VBR)</translation>
    </message>
    <message>
        <source>fast standard (VBR)</source>
        <translation>fast standard (VBR)</translation>
    </message>
    <message>
        <source>extreme (VBR)</source>
        <translation>extreme (VBR)</translation>
    </message>
    <message>
        <source>fast extreme (VBR)</source>
        <translation>fast extreme (VBR)</translation>
    </message>
    <message>
        <source>insane (CBR)</source>
        <translation>insane (CBR)</translation>
    </message>
    <message>
        <source>0 high</source>
        <translation>0 hoch</translation>
    </message>
    <message>
        <source>4 default</source>
        <translation>4 Standard</translation>
    </message>
    <message>
        <source>9 low</source>
        <translation>9 niedrig</translation>
    </message>
    <message>
        <source>Don&apos;t Care</source>
        <translation>Beliebig</translation>
    </message>
    <message>
        <source>fast</source>
        <translation>schnell</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>high</source>
        <translation>hoch</translation>
    </message>
    <message>
        <source>extra_high</source>
        <translation>sehr hoch</translation>
    </message>
    <message>
        <source>insane</source>
        <translation>maximal</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Hohe Qualität</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>reduced</source>
        <translation>reduziert</translation>
    </message>
    <message>
        <source>on</source>
        <translation>an</translation>
    </message>
    <message>
        <source>decoupled</source>
        <translation>entkoppelt</translation>
    </message>
    <message>
        <source>enhanced 1.5/3 db</source>
        <translation>erweitert 1.5/3 db</translation>
    </message>
    <message>
        <source>telephone lowest quality (32~48 kbps)</source>
        <translation>telephone, am niedrigsten (32~48 kbps)</translation>
    </message>
    <message>
        <source>thumb Low quality/internet (58~86 kbps)</source>
        <translation>thumb, niedrig, Internet (58~86 kbps)</translation>
    </message>
    <message>
        <source>radio medium &lt;MP3&gt; quality (112~152 kbps)</source>
        <translation>radio, mittel, wie MP3 (112~152 kbps)</translation>
    </message>
    <message>
        <source>standard high quality&lt;delfault&gt; (142~184 kbps)</source>
        <translation>standard, hoch, Vorgabe (142~184 kbps)</translation>
    </message>
    <message>
        <source>streme extreme high quality (168~212 kbps)</source>
        <translation>xtreme, sehr hoch (168~212 kbps)</translation>
    </message>
    <message>
        <source>insane extreme high quality (232~268 kbps)</source>
        <translation>insane, äußerst hoch (232~268 kbps)</translation>
    </message>
    <message>
        <source>braindead extreme high quality (232~278 kps)</source>
        <translation>braindead, äußerst hoch (232~278 kbps)</translation>
    </message>
    <message>
        <source>Mpeg 2</source>
        <translation>MPEG 2</translation>
    </message>
    <message>
        <source>Mpeg 4</source>
        <translation>MPEG 4</translation>
    </message>
    <message>
        <source>Detect</source>
        <translation>Erkennen</translation>
    </message>
    <message>
        <source>Western (Windows-1252)</source>
        <translation>Westeuropäisch (Windows-1252)</translation>
    </message>
    <message>
        <source>Japanese (Shift-JIS)</source>
        <translation>Japanisch (Shift-JIS)</translation>
    </message>
    <message>
        <source>Chinese Simplified (GBK)</source>
        <translation>Chinesisch vereinfacht (GBK)</translation>
    </message>
    <message>
        <source>Chinese Traditional (Big5)</source>
        <translation>Chinesisch traditionell (Big5)</translation>
    </message>
    <message>
        <source>Korean (EUC-KR)</source>
        <translation>Koreanisch (EUC-KR)</translation>
    </message>
    <message>
        <source>Cyrillic (Windows-1251)</source>
        <translation>Kyrillisch (Windows-1251)</translation>
    </message>
    <message>
        <source>Unicode (UTF-8)</source>
        <translation>Unicode (UTF-8)</translation>
    </message>
    <message>
        <source>Cyrillic (ISO-8859-5)</source>
        <translation>Kyrillisch (ISO-8859-5)</translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-R)</source>
        <translation>Kyrillisch (KOI8-R)</translation>
    </message>
    <message>
        <source>Cyrillic (DOS 866)</source>
        <translation>Kyrillisch (DOS 866)</translation>
    </message>
    <message>
        <source>Central European (Windows-1250)</source>
        <translation>Mitteleuropäisch (Windows-1250)</translation>
    </message>
    <message>
        <source>Central European (ISO-8859-2)</source>
        <translation>Mitteleuropäisch (ISO-8859-2)</translation>
    </message>
    <message>
        <source>Greek (Windows-1253)</source>
        <translation>Griechisch (Windows-1253)</translation>
    </message>
    <message>
        <source>Turkish (Windows-1254)</source>
        <translation>Türkisch (Windows-1254)</translation>
    </message>
    <message>
        <source>Hebrew (Windows-1255)</source>
        <translation>Hebräisch (Windows-1255)</translation>
    </message>
    <message>
        <source>Arabic (Windows-1256)</source>
        <translation>Arabisch (Windows-1256)</translation>
    </message>
    <message>
        <source>Baltic (Windows-1257)</source>
        <translation>Baltisch (Windows-1257)</translation>
    </message>
    <message>
        <source>Thai (Windows-874)</source>
        <translation>Thailändisch (Windows-874)</translation>
    </message>
    <message>
        <source>Japanese (EUC-JP)</source>
        <translation>Japanisch (EUC-JP)</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>Constrained VBR</source>
        <translation>Eingeschränktes VBR</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>VoIP</source>
        <translation>VoIP</translation>
    </message>
    <message>
        <source>Low delay</source>
        <translation>Geringe Verzögerung</translation>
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
    <message>
        <source>Welcome to use Kelvora</source>
        <translation>Willkommen bei Kelvora</translation>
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
    <message>
        <source>Hour</source>
        <translation>Std.</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Sec</source>
        <translation>Sek.</translation>
    </message>
    <message>
        <source>Audio Track %1 Stamp:%2</source>
        <translation>Titel %1 Zeitmarke:%2</translation>
    </message>
</context>
<context>
    <name>kelvora::options::AacPage</name>
    <message>
        <source>AAC Settings</source>
        <translation>AAC-Einstellungen</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Format Type:</source>
        <translation>Formattyp:</translation>
    </message>
    <message>
        <source>Mpeg Version:</source>
        <translation>MPEG-Version:</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>Quality:100</source>
        <translation>Qualität:100</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Quality, 10 to 500</source>
        <translation>Qualität, 10 bis 500</translation>
    </message>
    <message>
        <source>ABR</source>
        <translation>ABR</translation>
    </message>
    <message>
        <source>Bitrate:128kbps</source>
        <translation>Bitrate:128kbps</translation>
    </message>
    <message>
        <source>Bitrate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Average bit rate, 8 to 256 kbit/s</source>
        <translation>Mittlere Bitrate, 8 bis 256 kbit/s</translation>
    </message>
    <message>
        <source>Value:16000hz</source>
        <translation>Wert:16000hz</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Maximun bandwith</source>
        <translation>Maximale Bandbreite</translation>
    </message>
    <message>
        <source>Highest frequency kept, 10000 to 48000 Hz</source>
        <translation>Höchste erhaltene Frequenz, 10000 bis 48000 Hz</translation>
    </message>
</context>
<context>
    <name>kelvora::options::AlacPage</name>
    <message>
        <source>ALAC Settings</source>
        <translation>ALAC-Einstellungen</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::ApePage</name>
    <message>
        <source>APE Settings</source>
        <translation>APE-Einstellungen</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Compres level:</source>
        <translation>Kompressionsstufe:</translation>
    </message>
    <message>
        <source>Check APE outputs by decoding them</source>
        <translation>APE-Ausgaben durch Dekodieren prüfen</translation>
    </message>
    <message>
        <source>APE keeps no checksum of its samples, only of its bytes: the check decodes every output whole, which takes about as long again as encoding it. Applies when lossless outputs are checked (Output page)</source>
        <translation>APE speichert keine Prüfsumme seiner Samples, nur seiner Bytes: Die Prüfung dekodiert jede Ausgabe vollständig und dauert noch einmal etwa so lange wie das Kodieren. Gilt, wenn verlustfreie Ausgaben geprüft werden (Seite „Ausgabe“)</translation>
    </message>
</context>
<context>
    <name>kelvora::options::CuePage</name>
    <message>
        <source>CueSheet Settings</source>
        <translation>CueSheet-Einstellungen</translation>
    </message>
    <message>
        <source>The format of the image that joins the checked files</source>
        <translation>Das Format des Abbilds, das die markierten Dateien zusammenfügt</translation>
    </message>
    <message>
        <source>Output format for CUE:</source>
        <translation>Ausgabeformat für CUE:</translation>
    </message>
    <message>
        <source>Inside gap </source>
        <translation>Pause einfügen </translation>
    </message>
    <message>
        <source>Silence put between the joined tracks</source>
        <translation>Stille zwischen den zusammengefügten Titeln</translation>
    </message>
    <message>
        <source>seconds between tracks</source>
        <translation>Sekunden zwischen den Titeln</translation>
    </message>
    <message>
        <source>Inside CueSheet into files if can use ape tag v2 </source>
        <translation>CueSheet in die Dateien einbetten, wenn APE-Tag v2 möglich ist </translation>
    </message>
    <message>
        <source>Write the sheet into the image&apos;s APE tag instead of a .cue file beside it</source>
        <translation>Das Sheet in den APE-Tag des Abbilds schreiben statt in eine .cue-Datei daneben</translation>
    </message>
    <message>
        <source>Output multi track for CUE</source>
        <translation>Mehrere Titel für CUE ausgeben</translation>
    </message>
    <message>
        <source>Convert the checked files one by one and list them in one sheet</source>
        <translation>Die markierten Dateien einzeln umwandeln und in einem Sheet auflisten</translation>
    </message>
    <message>
        <source>Out name for CUE:</source>
        <translation>Ausgabename für CUE:</translation>
    </message>
    <message>
        <source>The code page of sheets that are not Unicode; Detect guesses it from the text</source>
        <translation>Die Codepage von Sheets, die nicht Unicode sind; „Erkennen“ bestimmt sie am Text</translation>
    </message>
    <message>
        <source>Sheet code page:</source>
        <translation>Codepage des Sheets:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::DspPage</name>
    <message>
        <source>DSP Settings</source>
        <translation>DSP-Einstellungen</translation>
    </message>
    <message>
        <source>When Converting</source>
        <translation>Beim Umwandeln</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalisieren</translation>
    </message>
    <message>
        <source>Raise or lower the level adaptively towards the target level</source>
        <translation>Den Pegel adaptiv zum Zielpegel hin anheben oder absenken</translation>
    </message>
    <message>
        <source>Target level of the normaliser, percent of full scale</source>
        <translation>Zielpegel des Normalisierers in Prozent der Vollaussteuerung</translation>
    </message>
    <message>
        <source>Adaptive: the gain follows each block&apos;s peak (it changes the dynamics). To loudness target: one fixed gain per track or album to the target of the Loudness page, measured in a first pass; lowered where the true peak would pass -1 dBTP, never limited</source>
        <translation>Adaptiv: Die Verstärkung folgt der Spitze jedes Blocks (das verändert die Dynamik). Auf Lautheitsziel: eine feste Verstärkung je Titel oder Album auf das Ziel der Seite „Lautheit“, in einem ersten Durchgang gemessen; verringert, wo der True Peak -1 dBTP überschreiten würde, nie begrenzt</translation>
    </message>
    <message>
        <source>low Cut:</source>
        <comment>low pass</comment>
        <translation>Grenzfrequenz:</translation>
    </message>
    <message>
        <source>HighCut:</source>
        <translation>Grenzfrequenz:</translation>
    </message>
    <message>
        <source>low Cut:</source>
        <comment>band pass</comment>
        <translation>Untere Grenze:</translation>
    </message>
    <message>
        <source>High Cut:</source>
        <translation>Obere Grenze:</translation>
    </message>
    <message>
        <source>Cut-off as a share of half the source&apos;s sample rate</source>
        <translation>Grenzfrequenz als Anteil der halben Abtastrate der Quelle</translation>
    </message>
    <message>
        <source>Low Pass:</source>
        <translation>Tiefpass:</translation>
    </message>
    <message>
        <source>Low Cut:50%</source>
        <translation>Grenzfrequenz:50%</translation>
    </message>
    <message>
        <source>High Pass:</source>
        <translation>Hochpass:</translation>
    </message>
    <message>
        <source>HighCut:50%</source>
        <translation>Grenzfrequenz:50%</translation>
    </message>
    <message>
        <source>Band Pass</source>
        <translation>Bandpass</translation>
    </message>
    <message>
        <source>Low Cut:2000 hz</source>
        <translation>Untere Grenze:2000 hz</translation>
    </message>
    <message>
        <source>Lower edge of the band, in Hz</source>
        <translation>Untere Grenze des Bands in Hz</translation>
    </message>
    <message>
        <source>High Cut:8000 hz</source>
        <translation>Obere Grenze:8000 hz</translation>
    </message>
    <message>
        <source>Upper edge of the band, in Hz</source>
        <translation>Obere Grenze des Bands in Hz</translation>
    </message>
    <message>
        <source>Note:low/high pass max value is half source&apos;s sample 
(eg source is 44100hz then max value:22050hz)</source>
        <translation>Hinweis: Tief- und Hochpass reichen höchstens bis zur halben
Abtastrate der Quelle (z. B. bei 44100 Hz bis 22050 Hz)</translation>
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
    <name>kelvora::options::FlacPage</name>
    <message>
        <source>FLAC Settings</source>
        <translation>FLAC-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Compres level:</source>
        <translation>Kompressionsstufe:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::LoudnessPage</name>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
    <message>
        <source>Write ReplayGain tags</source>
        <translation>ReplayGain-Tags schreiben</translation>
    </message>
    <message>
        <source>Measure each output&apos;s loudness (EBU R128) while it is encoded and tag it with its ReplayGain values; players apply them, the audio stays as it is</source>
        <translation>Die Lautheit jeder Ausgabe (EBU R128) beim Kodieren messen und ihre ReplayGain-Werte als Tags schreiben; Player wenden sie an, der Ton selbst bleibt unverändert</translation>
    </message>
    <message>
        <source>Which outputs share one album gain: for the ReplayGain tags, the loudness target&apos;s gain (no album gain: one per file) and Calculate ReplayGain</source>
        <translation>Welche Ausgaben sich eine Album-Verstärkung teilen: für die ReplayGain-Tags, die Verstärkung zum Lautheitsziel (ohne Album-Verstärkung: eine je Datei) und „ReplayGain berechnen“</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Reference level -18 LUFS (ReplayGain 2.0). Album values are written
once the album&apos;s last file is done.</source>
        <translation>Referenzpegel -18 LUFS (ReplayGain 2.0). Die Albumwerte werden
geschrieben, sobald die letzte Datei des Albums fertig ist.</translation>
    </message>
    <message>
        <source>Noise added where samples are rounded to fewer bits than they carry (24 to 16 bits, float to 16, any effect or gain on a 16-bit output), so that quiet passages keep a noise floor instead of distortion; noise-shaped moves most of it above 15 kHz. A lossless copy at the same depth stays bit-exact</source>
        <translation>Rauschen, das beim Runden der Samples auf weniger Bits hinzugefügt wird (24 auf 16 Bit, Gleitkomma auf 16, jeder Effekt und jede Verstärkung bei einer 16-Bit-Ausgabe), damit leise Passagen ein Grundrauschen statt Verzerrungen behalten; rauschgeformtes Dithering verschiebt das meiste davon über 15 kHz. Eine verlustfreie Kopie in gleicher Bittiefe bleibt bitgenau</translation>
    </message>
    <message>
        <source>Dither:</source>
        <translation>Dithering:</translation>
    </message>
    <message>
        <source>The loudness of the outputs when Normalize is set to &quot;To loudness target&quot; on the DSP page: one gain per file, or per album as the Album choice groups them</source>
        <translation>Die Lautheit der Ausgaben, wenn „Normalisieren“ auf der Seite „DSP“ auf „Auf Lautheitsziel“ steht: eine Verstärkung je Datei oder je Album, so wie die Auswahl „Album“ sie gruppiert</translation>
    </message>
    <message>
        <source>The target of &quot;Other&quot;, in LUFS</source>
        <translation>Das Ziel von „Anderes“ in LUFS</translation>
    </message>
    <message>
        <source>Loudness target:</source>
        <translation>Lautheitsziel:</translation>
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
<context>
    <name>kelvora::options::Mp3Page</name>
    <message>
        <source>MP3 Settings</source>
        <translation>MP3-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Use Preset:</source>
        <translation>Voreinstellung verwenden:</translation>
    </message>
    <message>
        <source>Use CBR:</source>
        <translation>CBR verwenden:</translation>
    </message>
    <message>
        <source>Use VBR:</source>
        <translation>VBR verwenden:</translation>
    </message>
    <message>
        <source>Min:</source>
        <translation>Min.:</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Max.:</translation>
    </message>
    <message>
        <source>VBR quality: 0 is the highest, 9 the lowest</source>
        <translation>VBR-Qualität: 0 ist die höchste, 9 die niedrigste</translation>
    </message>
    <message>
        <source>Quailty:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Use ABR Inside of VBR:</source>
        <translation>ABR in VBR verwenden:</translation>
    </message>
    <message>
        <source>Aim at an average bit rate instead of a quality level</source>
        <translation>Eine mittlere Bitrate statt einer Qualitätsstufe anstreben</translation>
    </message>
    <message>
        <source>Average bit rate, 4 to 320 kbit/s</source>
        <translation>Mittlere Bitrate, 4 bis 320 kbit/s</translation>
    </message>
    <message>
        <source>Kbps</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>Header Options</source>
        <translation>Header-Optionen</translation>
    </message>
    <message>
        <source>CRC</source>
        <translation>CRC</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>non-Original</source>
        <translation>Kein Original</translation>
    </message>
</context>
<context>
    <name>kelvora::options::MpcPage</name>
    <message>
        <source>MPC Settings</source>
        <translation>MPC-Einstellungen</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Channel Mode:</source>
        <translation>Kanalmodus:</translation>
    </message>
    <message>
        <source>Format type:</source>
        <translation>Formattyp:</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>PreSet:</source>
        <translation>Voreinstellung:</translation>
    </message>
    <message>
        <source>Custom Set:</source>
        <translation>Eigene Einstellung:</translation>
    </message>
    <message>
        <source>Quality, 0 to 10</source>
        <translation>Qualität, 0 bis 10</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Quality:50</source>
        <translation>Qualität:50</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::OggPage</name>
    <message>
        <source>OGG Settings</source>
        <translation>OGG-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Quality based:</source>
        <translation>Qualitätsbasiert:</translation>
    </message>
    <message>
        <source>Vorbis quality, -2 to 10</source>
        <translation>Vorbis-Qualität, -2 bis 10</translation>
    </message>
    <message>
        <source>Value:2.75</source>
        <translation>Wert:2.75</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Average Bitrate</source>
        <translation>Mittlere Bitrate</translation>
    </message>
    <message>
        <source>Normal Bitrate:</source>
        <translation>Normale Bitrate:</translation>
    </message>
    <message>
        <source>Min Bitrate:</source>
        <translation>Min. Bitrate:</translation>
    </message>
    <message>
        <source>Max Bitrate:</source>
        <translation>Max. Bitrate:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::OpusPage</name>
    <message>
        <source>OPUS Settings</source>
        <translation>OPUS-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bitrate Mode:</source>
        <translation>Bitratenmodus:</translation>
    </message>
    <message>
        <source>Application:</source>
        <translation>Anwendung:</translation>
    </message>
    <message>
        <source>Bitrate:128kbps</source>
        <translation>Bitrate:128kbps</translation>
    </message>
    <message>
        <source>Bitrate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Bit rate of the whole file, 6 to 510 kbit/s</source>
        <translation>Bitrate der ganzen Datei, 6 bis 510 kbit/s</translation>
    </message>
    <message>
        <source>Complexity:</source>
        <translation>Komplexität:</translation>
    </message>
    <message>
        <source>Complexity:10</source>
        <translation>Komplexität:10</translation>
    </message>
    <message>
        <source>Encoder effort, 0 (fastest) to 10 (best)</source>
        <translation>Aufwand des Encoders, 0 (am schnellsten) bis 10 (am besten)</translation>
    </message>
    <message>
        <source>Opus files are always written at 48000 Hz.</source>
        <translation>Opus-Dateien werden immer mit 48000 Hz geschrieben.</translation>
    </message>
</context>
<context>
    <name>kelvora::options::OutputPage</name>
    <message>
        <source>Output Settings</source>
        <translation>Ausgabeeinstellungen</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Den Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Select a directory to store output files</source>
        <translation>Einen Ordner für die Ausgabedateien wählen</translation>
    </message>
    <message>
        <source>Naming rule for output files</source>
        <translation>Benennungsregel für Ausgabedateien</translation>
    </message>
    <message>
        <source>Fields: %artist% %albumartist% %album% %title% %track% %totaltracks% %disc% %totaldiscs% %year% %genre% %composer% %filename% %ext% %folder%; &quot;/&quot; makes a folder; a part in [ ] is left out when a field in it is empty</source>
        <translation>Felder: %artist% %albumartist% %album% %title% %track% %totaltracks% %disc% %totaldiscs% %year% %genre% %composer% %filename% %ext% %folder%; „/“ legt einen Ordner an; ein Teil in [ ] entfällt, wenn ein Feld darin leer ist</translation>
    </message>
    <message>
        <source>Pattern:</source>
        <translation>Muster:</translation>
    </message>
    <message>
        <source>Keep source folders</source>
        <translation>Quellordner beibehalten</translation>
    </message>
    <message>
        <source>Skip it: an output newer than its source and as long as it is left alone</source>
        <translation>Überspringen: Eine Ausgabe, die neuer als ihre Quelle und genauso lang ist, bleibt unangetastet</translation>
    </message>
    <message>
        <source>If the output exists:</source>
        <translation>Falls die Ausgabe existiert:</translation>
    </message>
    <message>
        <source>Open output folder when converting completed</source>
        <translation>Ausgabeordner nach dem Umwandeln öffnen</translation>
    </message>
    <message>
        <source>Write tag Information after connverting completed</source>
        <translation>Tag-Informationen nach dem Umwandeln schreiben</translation>
    </message>
    <message>
        <source>How many files a batch converts at once; 1 converts one after another</source>
        <translation>Wie viele Dateien ein Stapel gleichzeitig umwandelt; bei 1 eine nach der anderen</translation>
    </message>
    <message>
        <source>Files converted at once:</source>
        <translation>Gleichzeitig umgewandelte Dateien:</translation>
    </message>
    <message>
        <source>Check lossless outputs by decoding them</source>
        <translation>Verlustfreie Ausgaben durch Dekodieren prüfen</translation>
    </message>
    <message>
        <source>Copy cover images and sheets beside</source>
        <translation>Coverbilder und Sheets daneben kopieren</translation>
    </message>
    <message>
        <source>folder.jpg, cover.* and front.* go into each output folder; .cue and .log files too when the outputs keep the sources&apos; names</source>
        <translation>folder.jpg, cover.* und front.* kommen in jeden Ausgabeordner; .cue- und .log-Dateien auch, wenn die Ausgaben die Namen der Quellen behalten</translation>
    </message>
    <message>
        <source>Move sources to the trash after a successful conversion</source>
        <translation>Quellen nach erfolgreicher Umwandlung in den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Only a source whose output passed its check; a CUE image once all its tracks did. The trash keeps them until it is emptied</source>
        <translation>Nur eine Quelle, deren Ausgabe die Prüfung bestanden hat; ein CUE-Abbild, sobald alle seine Titel sie bestanden haben. Der Papierkorb behält sie, bis er geleert wird</translation>
    </message>
    <message>
        <source>Checks that each lossless output holds exactly the audio encoded: FLAC and WavPack by the checksums their encoders store, WAV, APE and ALAC by decoding them whole</source>
        <translation>Prüft, ob jede verlustfreie Ausgabe genau das kodierte Audio enthält: FLAC und WavPack über die Prüfsummen, die ihre Encoder speichern, WAV, APE und ALAC durch vollständiges Dekodieren</translation>
    </message>
</context>
<context>
    <name>kelvora::options::WavPackPage</name>
    <message>
        <source>WAVPACK Settings</source>
        <translation>WAVPACK-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Hybrid Compression</source>
        <translation>Hybride Kompression</translation>
    </message>
    <message>
        <source>Lossy hybrid mode at the bit rate chosen below</source>
        <translation>Verlustbehafteter Hybridmodus mit der unten gewählten Bitrate</translation>
    </message>
    <message>
        <source>Compression type</source>
        <translation>Kompressionsart</translation>
    </message>
    <message>
        <source>Bit/Sample</source>
        <translation>Bit/Sample</translation>
    </message>
    <message>
        <source>Bits per sample, 0.0 to 23.9</source>
        <translation>Bits pro Sample, 0.0 bis 23.9</translation>
    </message>
    <message>
        <source>Value:23.9</source>
        <translation>Wert:23.9</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Kbits/Second</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>Bit rate, 24 to 9600 kbit/s</source>
        <translation>Bitrate, 24 bis 9600 kbit/s</translation>
    </message>
    <message>
        <source>Value:9600</source>
        <translation>Wert:9600</translation>
    </message>
</context>
<context>
    <name>kelvora::options::WavPage</name>
    <message>
        <source>WAVE PCM Settings</source>
        <translation>WAVE-PCM-Einstellungen</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
</context>
<context>
    <name>kelvora::options::WmaPage</name>
    <message>
        <source>WMA Settings</source>
        <translation>WMA-Einstellungen</translation>
    </message>
    <message>
        <source>Bits Per Sample:</source>
        <translation>Bits pro Sample:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>SampleRate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>WMA Codec:</source>
        <translation>WMA-Codec:</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>The bit rates the WMA encoder offers for this format</source>
        <translation>Die Bitraten, die der WMA-Encoder für dieses Format anbietet</translation>
    </message>
    <message>
        <source>BitRate(kbps):</source>
        <translation>Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>The quality levels the WMA encoder offers for this format</source>
        <translation>Die Qualitätsstufen, die der WMA-Encoder für dieses Format anbietet</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
</context>
</TS>
