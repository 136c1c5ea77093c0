#pragma once
// The six tag values of a file as mutagen reads them, whatever the format:
// "TagClass|title|artist|album|year|genre|comment" ("NoneType|||||" when
// the file carries no tag mutagen knows).
#include <filesystem>
#include <string>

#include "tags/tagfixtures.h"

namespace tagreadback {

// apeOnly: read the file's APE tag alone (mutagen takes an MP3's ID3 tag otherwise).
inline std::string SixValues(const std::filesystem::path& file, bool apeOnly = false) {
    std::string out = tagfixtures::Mutagen(std::string(apeOnly ? "APE_ONLY = True\n" : "APE_ONLY = False\n") + R"(
from mutagen.id3 import ID3
from mutagen.apev2 import APEv2
from mutagen.mp4 import MP4Tags
from mutagen.asf import ASFTags
from mutagen.apev2 import APEv2File
f = APEv2File(sys.argv[1]) if APE_ONLY else mutagen.File(sys.argv[1])
t = f.tags if f is not None else None
def first(v):
    if isinstance(v, list):
        v = v[0] if v else ''
    return str(v)
if t is None:
    out = [''] * 6
elif isinstance(t, ID3):
    out = []
    for n in ['TIT2', 'TPE1', 'TALB', 'TDRC', 'TCON', 'COMM']:
        frames = t.getall(n)
        if not frames:
            out.append('')
        elif n == 'TCON':
            out.append(first(frames[0].genres))
        else:
            out.append(first(frames[0].text))
else:
    names = {APEv2: ['Title', 'Artist', 'Album', 'Year', 'Genre', 'Comment'],
             MP4Tags: ['\xa9nam', '\xa9ART', '\xa9alb', '\xa9day', '\xa9gen', '\xa9cmt'],
             ASFTags: ['Title', 'Author', 'WM/AlbumTitle', 'WM/Year', 'WM/Genre', 'Description']}
    keys = next((v for k, v in names.items() if isinstance(t, k)),
                ['title', 'artist', 'album', 'date', 'genre', 'comment'])
    out = [first(t[k]) if k in t else '' for k in keys]
print(type(t).__name__ + '|' + '|'.join(out))
)",
                                           file);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

} // namespace tagreadback
