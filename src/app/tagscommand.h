#pragma once
// The `tags` command of the command-line front end:
//   tags FILE...            one line per file: the information text, the
//                           TagKind, title, artist, album, year, genre,
//                           comment, track ("3/12"), disc ("1/2"), album
//                           artist, composer and the cover ("image/png 3011
//                           bytes"), separated by tabs
//   tags [--title T] [--artist A] [--album B] [--year Y] [--genre G]
//        [--comment C] [--track N[/T]] [--disc N[/T]] [--album-artist A]
//        [--composer C] [--cover FILE] FILE...
//                           replaces the values given and saves them through
//                           the file's TagKind (and every other tag the file
//                           carries); an empty value clears the field,
//                           --cover "" removes the front cover
// A tab, line break, carriage return or backslash inside a printed value is
// written as \t, \n, \r or \\, so that every file keeps to one line.
#include <string>
#include <vector>

namespace kelvora {

struct TagsCommandResult {
    int Status = 0;  // 0 done, 1 a file failed, 2 wrong arguments
    std::string Out; // standard output
    std::string Err; // standard error
};

TagsCommandResult RunTagsCommand(const std::vector<std::string>& args);

} // namespace kelvora
